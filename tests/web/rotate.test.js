// Turning the phone: the screen follows at once; the canvas turns when the player allows
// rotation, and the game plays to its win in landscape.
"use strict";

const assert = require("node:assert/strict");
const {test} = require("node:test");
const {start, driver, waitFor} = require("./browser.js");
const {query, homeShown, homeReady, enterTable, playToTheEnd, shot} = require("./game.js");
const {phoneLandscape} = require("./browser.js");

test("the page follows a rotation to landscape and plays there", {timeout: 240000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    await homeReady(b.page, "the home screen");
    await b.page.setViewportSize(phoneLandscape);
    // With the first start's portrait lock the canvas stays upright on the wide screen.
    const locked = await waitFor(b.page, (s) => s.screen.w === 844 * 3 && s.screen.h === 390 * 3, "the wide screen");
    assert.equal(locked.canvas.landscape, false);
    // The player allows rotation (the settings screen's switch, read at start).
    await driver(b.page, {cmd: "prefs.set", key: "ORIENT_MODE", value: 0});
    await b.open(query);
    const wide = await waitFor(b.page, (s) => homeShown(s) && s.canvas.landscape, "the landscape home screen");
    assert.deepEqual(wide.screen, {w: 844 * 3, h: 390 * 3});
    await b.page.waitForTimeout(500);
    await shot(b.page, "landscape_home");
    assert.ok((await enterTable(b.page)).canvas.landscape);
    await shot(b.page, "landscape_table");
    await playToTheEnd(b.page);
    await waitFor(b.page, (s) => s.game.table.winPopup, "the win popup");
    await b.page.waitForTimeout(1500);
    await shot(b.page, "landscape_win");
    // And back upright.
    await b.page.setViewportSize({width: 390, height: 844});
    await waitFor(b.page, (s) => !s.canvas.landscape && s.screen.h === 844 * 3, "the portrait canvas again");
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

// Level 1 from a fresh profile at a phone's size, played to the win by touches on the
// canvas; the win is stored as it happens, so a tab closed at once loses nothing.
"use strict";

const assert = require("node:assert/strict");
const {test} = require("node:test");
const {start, driver, waitFor} = require("./browser.js");
const {query, homeShown, homeReady, enterTable, playToTheEnd, shot} = require("./game.js");

test("level 1 is won by touches and the win outlives the tab", {timeout: 240000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    await homeReady(b.page, "the home screen");
    await shot(b.page, "portrait_home");
    const dealt = (await enterTable(b.page)).game.table;
    assert.equal(dealt.level, 0);
    await shot(b.page, "portrait_table");

    const end = (await playToTheEnd(b.page)).game.table;
    assert.equal(end.cards.filter((c) => !c.removed).length, 0, "every board card is played");
    // The tab goes the moment the last card is down: the record is already stored.
    await b.newTab();
    await b.open(query);
    await homeReady(b.page, "the home screen in a new tab");
    const get = async (key) => (await driver(b.page, {cmd: "prefs.get", key})).value;
    assert.equal(await get("status_level_0"), 3, "level 1 is won with its stars");
    assert.equal(await get("status_level_1"), 1, "level 2 is open");
    assert.equal(await get("LevelMax"), 1);
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

test("the win popup shows after the last card", {timeout: 240000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    await enterTable(b.page);
    await playToTheEnd(b.page);
    const won = await waitFor(b.page, (s) => s.game.table.winPopup, "the win popup");
    assert.equal(won.game.table.losePopup, false);
    await b.page.waitForTimeout(1500);  // the stars settle
    await shot(b.page, "portrait_win");
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

// A game in progress is stored with every move: a tab closed right after a move, or a
// reload, comes back to the same table.
"use strict";

const assert = require("node:assert/strict");
const {test} = require("node:test");
const {start, driver, waitFor} = require("./browser.js");
const {query, tableReady, playOneMove} = require("./game.js");

const sameTable = (a, b) => {
  assert.equal(a.level, b.level);
  assert.equal(a.moves, b.moves);
  assert.deepEqual(a.waste, b.waste);
  assert.deepEqual(a.bank, b.bank);
  assert.deepEqual(a.cards.map((c) => [c.value, c.removed]), b.cards.map((c) => [c.value, c.removed]));
};

test("a game left mid-way resumes in a new tab and after a reload", {timeout: 180000}, async () => {
  const b = await start();
  try {
    // Straight onto level 7's table (the lessons of levels 1 and 2 always start afresh).
    const atLevel = query + "&level=6";
    await b.open(atLevel);
    await waitFor(b.page, tableReady, "the deal");
    await playOneMove(b.page);
    await playOneMove(b.page);
    const before = (await driver(b.page, {cmd: "state"})).game.table;
    assert.ok(before.saved, "the game in progress is stored");

    await b.newTab();
    await b.open(atLevel);
    const again = (await waitFor(b.page, tableReady, "the table in a new tab")).game.table;
    sameTable(again, before);

    await playOneMove(b.page);
    const later = (await driver(b.page, {cmd: "state"})).game.table;
    await b.open(atLevel);
    sameTable((await waitFor(b.page, tableReady, "the table after a reload")).game.table, later);
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

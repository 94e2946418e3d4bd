// The page around the game: back, sound, the screen's safe area, stored data it cannot
// read, and the driver protocol spoken in the page.
"use strict";

const assert = require("node:assert/strict");
const {test} = require("node:test");
const {start, driver, waitFor, touchNode} = require("./browser.js");
const {query, homeShown, homeReady, tableReady, enterTable, pathOf, playOneMove} = require("./game.js");

test("back is the browser's back and Escape", {timeout: 120000}, async () => {
  const b = await start();
  try {
    // Level 7: no lesson whose pointing hand would open (and take a back) meanwhile.
    await b.open(query + "&level=6");
    await waitFor(b.page, tableReady, "the deal");
    await b.page.goBack();
    await waitFor(b.page, homeShown, "home after the browser's back");
    assert.equal(new URL(b.page.url()).search, "?" + query + "&level=6", "the page stays");
    await touchNode(b.page, await pathOf(b.page, "PlayBtn"));
    await waitFor(b.page, (s) => tableReady(s) && s.game.navigator.modals.length === 0, "the table again");
    await b.page.keyboard.press("Escape");
    await waitFor(b.page, homeShown, "home after Escape");
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

test("sound starts with the first touch and follows the sound switch", {timeout: 120000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    // The consent question is up over the home screen; answering it is the first touch.
    await waitFor(b.page, (s) => s.game.home.shown && s.game.services && s.game.services.consentShown,
                  "the consent question");
    const audio = async () => (await b.page.evaluate(() => window.rankfall.stats())).audio;
    // The music is made after the first frames; once it exists it keeps its time, silent.
    await b.page.waitForFunction(() => window.rankfall.stats().audio.voices >= 1);
    const silent = await audio();
    assert.equal(silent.context, "none", "no sound before a touch");
    assert.ok(silent.voices >= 1, "the menu music keeps its time meanwhile");
    await homeReady(b.page, "the home screen");
    await touchNode(b.page, await pathOf(b.page, "PlayBtn"));
    await b.page.waitForFunction(() => window.rankfall.stats().audio.sounding >= 1);
    assert.equal((await audio()).context, "running");
    assert.equal((await audio()).master, 1);

    await driver(b.page, {cmd: "prefs.set", key: "IS_OFF_MUSIC", value: "TRUE"});
    await b.open(query);
    assert.equal((await audio()).master, 0, "sound off from the start");
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

test("the safe area keeps the home screen's controls off the notch", {timeout: 60000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    await homeReady(b.page, "the home screen");
    const area = async () => (await driver(b.page, {cmd: "find", name: "SafeArea"})).rect;
    const whole = await area();
    const cdp = await b.context.newCDPSession(b.page);
    // Deep enough to reach into the canvas however much letterbox the screen's shape leaves.
    await cdp.send("Emulation.setSafeAreaInsetsOverride", {insets: {top: 160, topMax: 160, bottom: 130, bottomMax: 130}});
    await b.page.waitForFunction((h) => {
      const r = window.rankfall.driver({cmd: "find", name: "SafeArea"}).rect;
      return r && r.h < h - 1;
    }, whole.h);
    const inset = await area();
    assert.ok(inset.y > whole.y, "clear of the home bar");
    assert.ok(inset.y + inset.h < whole.y + whole.h, "clear of the notch");
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

test("stored data the game cannot read falls back as on the desktop", {timeout: 60000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    await homeReady(b.page, "the home screen");
    await b.page.evaluate(() => {
      const p = "/data/prefs.db|";
      localStorage.setItem(p + "k:USER_DATA", "t:not a progress record");  // read by the game: fresh
      localStorage.setItem(p + "k:LevelMax", "i:twelve");                   // not a number: missing
      localStorage.setItem(p + "k:status_level_0", "written by someone else");
      localStorage.setItem(p + "k:last_level_play", "i:1000000");             // no such level
      // A set of several keys that a closed tab left half applied is completed.
      localStorage.setItem(p + "journal", JSON.stringify([["probe_a", "i:5"], ["probe_b", "t:x"]]));
    });
    await b.open(query);
    const home = await homeReady(b.page, "the home screen after the reload");
    assert.equal(home.game.home.playText, "Level 1");
    const get = async (key) => (await driver(b.page, {cmd: "prefs.get", key})).value;
    assert.match(await get("USER_DATA"), /^\*\+1-0-0\+0-0-0/, "a fresh progress record");
    assert.equal(await get("status_level_0"), null);
    assert.equal(await get("probe_a"), 5);
    assert.equal(await get("probe_b"), "x");
    assert.equal(await b.page.evaluate(() => localStorage.getItem("/data/prefs.db|journal")), null);
    const log = (await driver(b.page, {cmd: "log"})).lines;
    assert.equal(log.filter((l) => l.includes("last_level_play")).length, 1, JSON.stringify(log));
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

test("frames painted where they changed look as frames painted whole", {timeout: 120000}, async () => {
  const b = await start();
  try {
    await b.open(query + "&level=6");
    await waitFor(b.page, tableReady, "the deal");
    for (let move = 0; move < 4; ++move) {
      await playOneMove(b.page);
      // Between two clock ticks, so that only repainting can differ.
      const t0 = (await driver(b.page, {cmd: "state"})).game.table.time;
      await waitFor(b.page, (s) => s.game.table.time !== t0, "the clock's next second");
      const result = await b.page.evaluate(async () => {
        const c = document.getElementById("game");
        const grab = () => c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
        const partial = grab();
        await window.rankfall.repaintAll();
        const whole = grab();
        let differ = 0;
        for (let i = 0; i < whole.length; i += 4)
          if (whole[i] !== partial[i] || whole[i + 1] !== partial[i + 1] || whole[i + 2] !== partial[i + 2]) ++differ;
        return {differ, share: window.rankfall.stats().render};
      });
      assert.equal(result.differ, 0, `after move ${move + 1}: pixels a whole repaint changes`);
    }
    const render = (await b.page.evaluate(() => window.rankfall.stats())).render;
    assert.ok(render.partFrames > render.fullFrames, `most frames repaint a part: ${JSON.stringify(render)}`);
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

test("the driver protocol speaks in the page as on the desktop", {timeout: 60000}, async () => {
  const b = await start();
  try {
    await b.open(query);
    const bad = await driver(b.page, "{not json");
    assert.equal(bad.ok, false);
    assert.match(bad.error, /^bad JSON/);
    assert.deepEqual(await driver(b.page, {cmd: "fly"}), {ok: false, error: 'unknown command "fly"'});
    assert.deepEqual(await driver(b.page, {cmd: "screenshot", path: "/tmp/x.png"}),
                     {ok: false, error: "screenshot is not available in this front end"});
    const adv = await driver(b.page, {cmd: "advance", seconds: 2});
    assert.ok(adv.ok && adv.time >= 2);
    assert.ok((await driver(b.page, {cmd: "prefs.set", key: "probe", value: "a b"})).ok);
    assert.deepEqual(await driver(b.page, {cmd: "prefs.get", key: "probe"}), {ok: true, key: "probe", value: "a b"});
    assert.equal(await b.page.evaluate(() => localStorage.getItem("/data/prefs.db|k:probe")), "t:a b");
    const playPath = await pathOf(b.page, "PlayBtn");
    const tree = await driver(b.page, {cmd: "tree"});
    assert.ok(tree.nodes.some((n) => n.path === playPath));
    assert.deepEqual(b.errors, []);
  } finally {
    await b.close();
  }
});

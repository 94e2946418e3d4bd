// Measures the web build in headless Chromium at a phone's size (390 x 844, scale 3):
// the page's compressed size, navigation to the first frame (first visit and later ones),
// frame times on the table mid-game and memory. Run: make bench-web (after make web).
//   node bench/measure_web.js [build/web] [runs]
"use strict";

const fs = require("fs");
const path = require("path");
const zlib = require("zlib");
const {start, driver, waitFor, nodePoint} = require("../tests/web/browser.js");
const {query, tableReady, playOneMove} = require("../tests/web/game.js");

const site = path.resolve(process.argv[2] || path.join(__dirname, "..", "build", "web"));
const runs = Number(process.argv[3] || 5);
process.env.RF_WEB_SITE = site;

const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};
const kb = (n) => (n / 1024).toFixed(0) + " KiB";
const ms = (n) => n.toFixed(n < 10 ? 2 : 0) + " ms";

function sizes() {
  const files = ["rankfall.wasm", "rankfall.js", "rankfall.data", "page.js", "index.html"];
  const rows = files.map((f) => {
    const body = fs.readFileSync(path.join(site, f));
    return {
      file: f,
      raw: body.length,
      gzip: zlib.gzipSync(body, {level: 9}).length,
      brotli: zlib.brotliCompressSync(body, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11}}).length,
    };
  });
  const total = (k) => rows.reduce((a, r) => a + r[k], 0);
  return {rows, raw: total("raw"), gzip: total("gzip"), brotli: total("brotli")};
}

// One visit: the page's own marks (ms since navigation started).
async function visit(b) {
  await b.open(query);
  await b.page.waitForFunction(() => window.rankfall.stats().firstFrameMs > 0);
  const s = await b.page.evaluate(() => window.rankfall.stats());
  return {first: s.firstFrameMs, started: s.startup.started, preRun: s.startup.preRun};
}

async function startup() {
  const first = [], later = [];
  for (let i = 0; i < runs; ++i) {
    const b = await start();
    try {
      first.push(await visit(b));  // a fresh profile: sounds are made, then kept
      await b.page.waitForTimeout(2500);  // the sound cache is written a second after start
      later.push(await visit(b));
    } finally {
      await b.close();
    }
  }
  return {first, later};
}

async function memory(page, cdp) {
  await cdp.send("HeapProfiler.collectGarbage");
  const heap = await cdp.send("Runtime.getHeapUsage");
  const wasm = await page.evaluate(() => window.rankfall.stats().wasmBytes);
  return {jsHeap: heap.usedSize, wasm};
}

// The table mid-game: the second after each of several plays, while the card flies and
// the next one turns, with nothing else asking the page for anything. Measured in the
// game (engine frame, draw list, blit list) and as main-thread time per drawn frame,
// which adds the browser's own canvas work; then memory.
async function table() {
  const b = await start();
  try {
    const cdp = await b.context.newCDPSession(b.page);
    await cdp.send("Performance.enable");
    await b.open(query + "&level=6");
    await waitFor(b.page, tableReady, "the deal");
    await playOneMove(b.page);
    const dealtMem = await memory(b.page, cdp);
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration").value;
    const frames = async () => (await b.page.evaluate(() => window.rankfall.stats())).frames;
    await b.page.evaluate(() => window.rankfall.resetFrameTimes());
    let task = 0, drawn = 0, seconds = 0;
    for (let i = 0; i < 8; ++i) {
      const s = await driver(b.page, {cmd: "state"});
      const t = s.game.table;
      if (t.isEndGame) break;
      const card = t.cards.find((c) => !c.removed && c.clickable &&
                                       (Math.abs(c.rank - t.wasteRank) === 1 || Math.abs(c.rank - t.wasteRank) === 12));
      const p = await nodePoint(b.page, card ? card.path + "/Face" : "Canvas/PlayGame/Bank/DrawBtn");
      const f0 = await frames(), b0 = await busy(), t0 = Date.now();
      await b.page.touchscreen.tap(p.x, p.y);
      await b.page.waitForTimeout(1000);
      task += (await busy()) - b0;
      drawn += (await frames()) - f0;
      seconds += (Date.now() - t0) / 1000;
      await waitFor(b.page, tableReady, "the table to settle");
    }
    const st = await b.page.evaluate(() => window.rankfall.stats());
    const mem = await memory(b.page, cdp);
    const external = await b.page.evaluate(() => window.rankfall.stats().external);
    return {st, drawn, seconds, taskPerFrame: (task * 1000) / Math.max(1, drawn), mem, dealtMem, external};
  } finally {
    await b.close();
  }
}

(async () => {
  const z = sizes();
  console.log("Download (compressed as served):");
  for (const r of z.rows) console.log(`  ${r.file.padEnd(14)} ${kb(r.raw).padStart(9)}  gzip ${kb(r.gzip).padStart(8)}  brotli ${kb(r.brotli).padStart(8)}`);
  console.log(`  ${"total".padEnd(14)} ${kb(z.raw).padStart(9)}  gzip ${kb(z.gzip).padStart(8)}  brotli ${kb(z.brotli).padStart(8)}`);

  const s = await startup();
  const line = (name, xs) => console.log(
      `  ${name.padEnd(12)} first frame ${ms(median(xs.map((x) => x.first)))} (runs: ${xs.map((x) => x.first.toFixed(0)).join(", ")}),` +
      ` game running at ${ms(median(xs.map((x) => x.started)))}, module ready at ${ms(median(xs.map((x) => x.preRun)))}`);
  console.log(`Navigation to the first frame (median of ${runs}):`);
  line("first visit", s.first);
  line("later visit", s.later);

  const t = await table();
  console.log(`Table mid-game, ${t.drawn} frames drawn in ${t.seconds.toFixed(1)} s of play:`);
  console.log(`  game frame (engine + draw list + blits): median ${ms(t.st.frameMedianMs)}, p95 ${ms(t.st.frameP95Ms)}, max ${ms(t.st.frameMaxMs)}`);
  console.log(`  main thread per drawn frame (with the browser's canvas work): ${ms(t.taskPerFrame)}`);
  console.log(`  renderer: ${t.st.render.cachedTextures} textures, ${kb(t.st.render.textureBytes)} of pixels, ${t.st.render.blits} blits a frame, ` +
              `${t.st.render.spritePaints} sprites painted since the start`);
  console.log("Memory (after a garbage collection):");
  console.log(`  after the deal: JS heap ${kb(t.dealtMem.jsHeap)} + wasm ${kb(t.dealtMem.wasm)} = ${kb(t.dealtMem.jsHeap + t.dealtMem.wasm)}`);
  console.log(`  mid-game:       JS heap ${kb(t.mem.jsHeap)} + wasm ${kb(t.mem.wasm)} = ${kb(t.mem.jsHeap + t.mem.wasm)}`);
  console.log(`  outside both: textures ${kb(t.st.render.textureBytes)} in the page's canvases, sound ${kb(t.external.soundBytes)} of clips` +
              (t.external.soundCacheBytes ? `, sound cache ${kb(t.external.soundCacheBytes)} in memory` : ""));
})().catch((e) => {
  console.error(e);
  process.exit(1);
});

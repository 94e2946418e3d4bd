// Debian's Chromium, headless, on a fresh profile, showing the built page like a phone:
// what every browser test starts from. Never downloads a browser.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
let chromium;
try {
  ({chromium} = require("playwright-core"));
} catch (e) {
  throw new Error("playwright-core is missing: run scripts/setup.sh (it runs npm ci)");
}
const {serve} = require("../../tools/serve_web.js");

const site = process.env.RF_WEB_SITE || path.join(__dirname, "..", "..", "build", "web");
const executable = process.env.RF_CHROMIUM || "/usr/bin/chromium";

const phone = {width: 390, height: 844};
const phoneLandscape = {width: 844, height: 390};

function flags() {
  const f = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--disable-default-apps", "--mute-audio"];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (typeof process.getuid === "function" && process.getuid() === 0) f.push("--no-sandbox");
  return f;
}

// A browser on a new profile folder, the page served on the loopback address. `open`
// loads the page (with query options) and waits until the game runs. Console errors and
// page errors are collected in `errors`.
async function start(options = {}) {
  if (!fs.existsSync(path.join(site, "index.html"))) throw new Error(`${site}/index.html is missing: build the page first (make web)`);
  if (!fs.existsSync(executable)) throw new Error(`${executable} is missing: run scripts/setup.sh`);
  const server = await serve(site, 0, "127.0.0.1");
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "rankfall-chromium-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: executable,
    headless: true,
    args: flags(),
    viewport: options.viewport || phone,
    deviceScaleFactor: options.scale || 3,
    isMobile: true,
    hasTouch: true,
  });
  const errors = [];
  const watch = (page) => {
    page.on("console", (m) => {
      if (m.type() === "error") errors.push(m.text());
    });
    page.on("pageerror", (e) => errors.push(String(e)));
    return page;
  };
  const base = `http://127.0.0.1:${server.address().port}/`;
  return {
    page: watch(context.pages()[0] || (await context.newPage())),
    context,
    errors,
    base,
    async open(query = "") {
      await this.page.goto(base + (query ? "?" + query : ""));
      await this.page.evaluate(() => window.rankfall.ready);
    },
    // Closes the tab at once (no unload work of ours can run) and opens another.
    async newTab() {
      const next = watch(await context.newPage());
      await this.page.close();
      this.page = next;
    },
    async close() {
      await context.close();
      await new Promise((r) => server.close(r));
      fs.rmSync(profile, {recursive: true, force: true});
    },
  };
}

// The driver protocol inside the page.
function driver(page, command) { return page.evaluate((c) => window.rankfall.driver(c), command); }

// Polls the game's state until `test(state)` holds.
async function waitFor(page, test, what, timeoutMs = 20000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await driver(page, {cmd: "state"});
    if (test(last)) return last;
    await page.waitForTimeout(60);
  }
  const t = last && last.game && last.game.table;
  const brief = t ? {moves: t.moves, isBlock: t.isBlock, isAnimDraw: t.isAnimDraw, isEndGame: t.isEndGame,
                     wasteRank: t.wasteRank, bank: t.bank.length, toast: t.toast, winPopup: t.winPopup,
                     open: t.cards.filter((c) => c.clickable && !c.removed).map((c) => c.rank),
                     navigator: last.game.navigator, ads: last.game.ads && last.game.ads.showing}
                  : Object.assign({}, last && last.game);
  const running = await page.evaluate(() => window.rankfall.stats().running).catch(() => "unknown");
  if (running !== true) brief.pageRunning = running;
  throw new Error(`timed out waiting for ${what}; last: ${JSON.stringify(brief).slice(0, 800)}`);
}

// Where the centre of the node at `path` is on the page (CSS pixels): its rectangle in
// the protocol's tree, or for a clear touch area (drawn with no alpha, so not in the tree)
// where `find` puts it.
async function nodePoint(page, nodePath) {
  const tree = await driver(page, {cmd: "tree"});
  const node = tree.nodes.find((n) => n.path === nodePath);
  let at;
  if (node) {
    at = [node.rect.x + node.rect.w / 2, node.rect.y + node.rect.h / 2];
  } else {
    const found = await driver(page, {cmd: "find", name: nodePath.split("/").pop()});
    if (!found.found || found.path !== nodePath || !found.active) throw new Error(`no node to touch at ${nodePath}`);
    at = found.rect ? [found.rect.x + found.rect.w / 2, found.rect.y + found.rect.h / 2] : [found.world.x, found.world.y];
  }
  return page.evaluate(([x, y]) => window.rankfall.canvasToClient(x, y), at);
}

// A finger on the centre of the node at `path`.
async function touchNode(page, nodePath) {
  const p = await nodePoint(page, nodePath);
  await page.touchscreen.tap(p.x, p.y);
  return p;
}

module.exports = {start, driver, waitFor, nodePoint, touchNode, flags, executable, phone, phoneLandscape, site};

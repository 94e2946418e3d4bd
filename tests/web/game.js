// Playing the game in the page as a player does: touches where the protocol's tree shows
// things, and waiting for what the table shows before the next touch.
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const {driver, waitFor, touchNode} = require("./browser.js");

const playBtn = "Canvas/Home/SafeArea/PlayBlock/PlayBtn";
const drawBtn = "Canvas/PlayGame/Bank/DrawBtn";
// A fixed deal and date, so every run sees the same game.
const query = "seed=7&date=2024-05-01T10:00";

// No screen change under way and nothing that would swallow a back.
const settled = (s) => !s.game.fader.covering && !(s.game.navigator && (s.game.navigator.changing ||
                                                                          s.game.navigator.backBlocked));
const homeShown = (s) => s.game && s.game.home && s.game.home.shown && settled(s) &&
                          !(s.game.loading && s.game.loading.shown);
const tableReady = (s) => s.game && s.game.table && s.game.table.moves >= 1 && !s.game.table.isAnimDraw &&
                          !s.game.table.isBlock && settled(s);

function neighbours(a, b) { return Math.abs(a - b) === 1 || Math.abs(a - b) === 12; }

// Where a control is now: a lesson may have lifted it over its dim (a new player's Play).
async function pathOf(page, name) { return (await driver(page, {cmd: "find", name})).path; }

// One move by touch: the first open card one rank from the waste card, else the bank;
// then waits as a player would for the card to land (a flying card takes the touches on
// its way), until the table takes the next touch.
async function playOneMove(page) {
  const g = (await driver(page, {cmd: "state"})).game;
  // A lesson on screen asks for one control: the player does what it asks.
  if (g.tutorial && g.tutorial.lifted.length > 0) {
    await touchNode(page, g.tutorial.lifted[0].button);
    await page.waitForTimeout(500);
    return waitFor(page, (s) => s.game.table.isEndGame || tableReady(s), "the table to settle");
  }
  const t = g.table;
  const card = t.cards.find((c) => !c.removed && c.clickable && neighbours(c.rank, t.wasteRank));
  await touchNode(page, card ? card.path + "/Face" : await pathOf(page, "DrawBtn"));
  await waitFor(page, (s) => s.game.table.moves > t.moves || s.game.table.isEndGame, "the move to land");
  await page.waitForTimeout(card ? 1100 : 400);
  return waitFor(page, (s) => s.game.table.isEndGame || tableReady(s), "the table to settle");
}

async function playToTheEnd(page) {
  for (let i = 0; i < 120; ++i) {
    const s = await driver(page, {cmd: "state"});
    if (s.game.table.isEndGame) return s;
    await playOneMove(page);
  }
  throw new Error("the game did not end in 120 moves");
}

// A fresh profile is asked for consent when loading ends, and the question covers the home
// screen until it is answered: agree as a player would (once the popup has sprung in), then
// wait for the home screen.
const agreeBtn = "Canvas/KelpUnifiedControl/GDPRPopup/Fit/Panel/AgreeBtn";
const consentShown = (s) => s.game && s.game.services && s.game.services.consentShown && !s.game.fader.covering;
async function homeReady(page, what = "the home screen") {
  const s = await waitFor(page, (t) => homeShown(t) || consentShown(t), what);
  if (homeShown(s)) return s;
  await page.waitForTimeout(400);
  await touchNode(page, agreeBtn);
  return waitFor(page, homeShown, what + " once consent is given");
}

async function enterTable(page) {
  await homeReady(page);
  await touchNode(page, await pathOf(page, "PlayBtn"));
  return waitFor(page, tableReady, "the deal");
}

// Keeps a screenshot when RF_WEB_SHOTS names a folder.
async function shot(page, name) {
  const dir = process.env.RF_WEB_SHOTS;
  if (!dir) return;
  fs.mkdirSync(dir, {recursive: true});
  await page.screenshot({path: path.join(dir, name + ".png")});
}

module.exports = {playBtn, drawBtn, pathOf, query, settled, homeShown, homeReady, tableReady, playOneMove, playToTheEnd, enterTable, shot};

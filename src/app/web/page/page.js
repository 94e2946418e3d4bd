// The page around the game: canvas sizing (device pixels, safe area, rotation), touch and
// keys, the frame loop, textures and sound for the game's calls, and window.rankfall for
// scripts (the driver protocol, where canvas points land, measurements).
"use strict";

(function() {
  const canvas = document.getElementById("game");
  const ctx = canvas.getContext("2d", {alpha: false});
  const safeProbe = document.getElementById("safe");
  const query = new URLSearchParams(location.search);

  // Options a link may carry: the game's own, for fixed deals and tests.
  function gameArguments() {
    const args = [];
    const value = (name, flag) => {
      const v = query.get(name);
      if (v !== null && v !== "") args.push(flag, v);
    };
    value("seed", "--seed");
    value("date", "--date");
    value("level", "--level");
    if (query.get("dev") === "1") args.push("--dev-build");
    if (query.get("noads") === "1") args.push("--no-ads");
    return args;
  }

  // ---- screen -----------------------------------------------------------------------

  let outW = 1, outH = 1;

  function measure() {
    const ratio = window.devicePixelRatio || 1;
    const cssW = Math.max(1, window.innerWidth), cssH = Math.max(1, window.innerHeight);
    canvas.style.width = cssW + "px";
    canvas.style.height = cssH + "px";
    outW = Math.max(64, Math.round(cssW * ratio));
    outH = Math.max(64, Math.round(cssH * ratio));
    if (canvas.width !== outW || canvas.height !== outH) {
      canvas.width = outW;
      canvas.height = outH;
    }
    return ratio;
  }

  // The notch and home bar, from the browser's safe-area insets, as the game's safe area:
  // output pixels with the origin at the lower left.
  function safeArea(ratio) {
    const s = getComputedStyle(safeProbe);
    const top = parseFloat(s.paddingTop) || 0, right = parseFloat(s.paddingRight) || 0;
    const bottom = parseFloat(s.paddingBottom) || 0, left = parseFloat(s.paddingLeft) || 0;
    if (!top && !right && !bottom && !left) return null;
    return [left * ratio, bottom * ratio, outW - (left + right) * ratio, outH - (top + bottom) * ratio];
  }

  function applyScreen() {
    const ratio = measure();
    if (!running) return;
    Module._rf_resize(outW, outH);
    const safe = safeArea(ratio);
    if (safe) Module._rf_safe_area(safe[0], safe[1], safe[2], safe[3]);
    else Module._rf_safe_area(0, 0, 0, 0);
    wake();
  }

  window.addEventListener("resize", applyScreen);
  // A canvas whose context the browser took back comes back blank: paint it all again.
  canvas.addEventListener("contextrestored", () => {
    if (!running) return;
    Module._rf_invalidate();
    wake();
  });
  window.addEventListener("orientationchange", applyScreen);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", applyScreen);
  // Insets change without a resize too (a rotation on some phones, the browser's own bars).
  if (window.ResizeObserver) new ResizeObserver(applyScreen).observe(safeProbe, {box: "border-box"});

  // ---- textures and drawing ---------------------------------------------------------

  const textures = new Map();

  function upload(id, w, h, rgba) {
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    c.getContext("2d").putImageData(new ImageData(rgba, w, h), 0, 0);
    textures.set(id, c);
  }

  // The part of a w x h quad swept clockwise from 12 o'clock, as a fan whose outer points
  // run along the quad's edges (corners included, so it is exact).
  function clipRadial(w, h, amount) {
    const hw = w / 2, hh = h / 2;
    const end = Math.min(Math.max(amount, 0), 1) * 2 * Math.PI;
    const k = Math.atan2(hw, hh);
    const phis = [0];
    for (const c of [k, Math.PI - k, Math.PI + k, 2 * Math.PI - k]) if (c < end) phis.push(c);
    phis.push(end);
    ctx.beginPath();
    ctx.moveTo(0, 0);
    for (const phi of phis) {
      const dx = Math.sin(phi), dy = -Math.cos(phi);
      const t = Math.min(Math.abs(dx) > 1e-6 ? hw / Math.abs(dx) : 1e30, Math.abs(dy) > 1e-6 ? hh / Math.abs(dy) : 1e30);
      ctx.lineTo(dx * t, dy * t);
    }
    ctx.closePath();
    ctx.clip();
  }

  let frames = 0, firstFrameAt = 0;
  const marks = {};  // page times (ms) of the start-up steps, for measurements

  // Commands: 19 floats each, as BlitCommand in repaint.h. With rects (x0, y0, x1, y1 each)
  // only those parts are painted again; the canvas keeps the rest from the last frame.
  function draw(cmd, count, letterbox, viewX, viewY, viewW, viewH, w, h, rects, rectCount) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.save();
    if (rectCount > 0) {
      ctx.beginPath();
      for (let i = 0; i < rectCount; ++i)
        ctx.rect(rects[4 * i], rects[4 * i + 1], rects[4 * i + 2] - rects[4 * i], rects[4 * i + 3] - rects[4 * i + 1]);
      ctx.clip();
    }
    ctx.fillStyle = "#" + letterbox.toString(16).padStart(6, "0");
    ctx.fillRect(0, 0, w, h);
    ctx.beginPath();
    ctx.rect(viewX, viewY, viewW, viewH);
    ctx.clip();
    for (let i = 0, o = 0; i < count; ++i, o += 19) {
      const tex = textures.get(cmd[o]);
      if (!tex) continue;
      ctx.globalAlpha = cmd[o + 1];
      ctx.setTransform(1, 0, 0, 1, cmd[o + 2], cmd[o + 3]);
      if (cmd[o + 4] !== 0) ctx.rotate(cmd[o + 4]);
      const lx = cmd[o + 5], ly = cmd[o + 6], lw = cmd[o + 7], lh = cmd[o + 8];
      const sx = cmd[o + 9], sy = cmd[o + 10], sw = cmd[o + 11], sh = cmd[o + 12];
      const flipX = cmd[o + 13] !== 0, flipY = cmd[o + 14] !== 0, radial = cmd[o + 15] !== 0;
      if (radial) {
        ctx.save();
        clipRadial(cmd[o + 17], cmd[o + 18], cmd[o + 16]);
      }
      if (flipX || flipY) {
        // Mirrored inside its own rectangle.
        ctx.translate(lx + lw / 2, ly + lh / 2);
        ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
        ctx.drawImage(tex, sx, sy, sw, sh, -lw / 2, -lh / 2, lw, lh);
      } else {
        ctx.drawImage(tex, sx, sy, sw, sh, lx, ly, lw, lh);
      }
      if (radial) ctx.restore();
    }
    ctx.restore();
    ++frames;
    if (!firstFrameAt) firstFrameAt = performance.now();
  }

  // ---- sound ------------------------------------------------------------------------

  // Browsers start sound only from a touch or key: until then voices keep their time
  // silently; at the unlock the loops still playing begin.
  const audio = {
    clips: new Map(),
    voices: new Map(),
    context: null,
    master: null,
    masterVolume: 1,

    load(id, samples, rate) { this.clips.set(id, {samples: samples, rate: rate, buffer: null}); },

    buffer(clip) {
      if (!clip.buffer) {
        const data = new Float32Array(clip.samples.length);
        for (let i = 0; i < data.length; ++i) data[i] = clip.samples[i] / 32768;
        clip.buffer = this.context.createBuffer(1, Math.max(1, data.length), clip.rate);
        clip.buffer.copyToChannel(data, 0);
      }
      return clip.buffer;
    },

    play(id, v) {
      const clip = this.clips.get(v.clip);
      if (!clip) return;
      const source = this.context.createBufferSource();
      source.buffer = this.buffer(clip);
      source.loop = v.loop;
      const gain = this.context.createGain();
      gain.gain.value = v.volume;
      source.connect(gain).connect(this.master);
      source.onended = () => {
        if (this.voices.get(id) === v) this.voices.delete(id);
      };
      v.source = source;
      source.start();
    },

    start(clip, id, loop, volume) {
      const v = {clip: clip, loop: loop, volume: volume, startedAt: performance.now(), source: null};
      this.voices.set(id, v);
      if (this.context && this.context.state === "running") this.play(id, v);
    },

    stop(id) {
      const v = this.voices.get(id);
      if (!v) return;
      this.voices.delete(id);
      if (v.source) {
        v.source.onended = null;
        v.source.stop();
        v.source.disconnect();
      }
    },

    playing(id) {
      const v = this.voices.get(id);
      if (!v) return false;
      if (v.loop || v.source) return true;
      const clip = this.clips.get(v.clip);
      const ms = clip ? (clip.samples.length / clip.rate) * 1000 : 0;
      if (performance.now() - v.startedAt < ms) return true;
      this.voices.delete(id);
      return false;
    },

    setMaster(volume) {
      this.masterVolume = volume;
      if (this.master) this.master.gain.value = volume;
    },

    unlock() {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        this.context = new Context();
        this.master = this.context.createGain();
        this.master.gain.value = this.masterVolume;
        this.master.connect(this.context.destination);
      }
      if (this.context.state === "running") return;
      this.context.resume().then(() => {
        for (const [id, v] of this.voices)
          if (!v.source && v.loop) this.play(id, v);
      }, () => {});
    },

    // A hidden page keeps no music going; game time stops with its frames anyway.
    pause(hidden) {
      if (!this.context) return;
      if (hidden) this.context.suspend();
      else this.context.resume();
    },
  };

  document.addEventListener("visibilitychange", () => {
    audio.pause(document.hidden);
    if (!document.hidden) wake();
  });

  // ---- input ------------------------------------------------------------------------

  // One finger drives the pointer; others are ignored, as a card game needs no gestures.
  let pointerId = null;

  function toOutput(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * (outW / r.width), (e.clientY - r.top) * (outH / r.height)];
  }

  function pointer(kind, e) {
    const p = toOutput(e);
    Module._rf_pointer(kind, p[0], p[1]);
    wake();
  }

  canvas.addEventListener("pointerdown", (e) => {
    audio.unlock();
    if (!running || pointerId !== null || (e.pointerType === "mouse" && e.button !== 0)) return;
    pointerId = e.pointerId;
    canvas.setPointerCapture(e.pointerId);
    pointer(0, e);
    e.preventDefault();
  });
  canvas.addEventListener("pointermove", (e) => {
    if (running && e.pointerId === pointerId) pointer(1, e);
  });
  const release = (e) => {
    if (e.pointerId !== pointerId) return;
    pointerId = null;
    if (running) pointer(2, e);
  };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);
  canvas.addEventListener("wheel", (e) => {
    if (!running) return;
    e.preventDefault();
    const notches = e.deltaMode === 0 ? -e.deltaY / 100 : -e.deltaY;
    Module._rf_wheel(notches);
    wake();
  }, {passive: false});
  canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  // No page zoom from a double tap or a pinch (iOS ignores user-scalable=no).
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  document.addEventListener("dblclick", (e) => e.preventDefault());

  const keyNames = {ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up", ArrowDown: "Down", Enter: "Return",
                    Backspace: "Backspace", " ": "Space", Tab: "Tab"};

  function sendKey(name) {
    if (!running) return;
    call("rf_key", null, ["string"], [name]);
    wake();
  }

  window.addEventListener("keydown", (e) => {
    audio.unlock();
    if (e.ctrlKey || e.metaKey || e.altKey) return;
    let name = null;
    if (e.key === "Escape") name = "back";
    else if (keyNames[e.key]) name = keyNames[e.key];
    else if (e.key.length === 1) name = e.key.toUpperCase();
    if (name === null) return;
    e.preventDefault();
    sendKey(name);
  });

  // The browser's back is the game's back: one extra history entry catches it and is put
  // back each time, until the game itself quits.
  history.pushState({rankfall: true}, "");
  window.addEventListener("popstate", () => {
    if (!running) return;
    sendKey("back");
    if (running) history.pushState({rankfall: true}, "");
  });

  // ---- frame loop -------------------------------------------------------------------

  let running = false, scheduled = false, timer = 0, quitShown = false;
  const frameMs = [];  // the last frames' time in the game, for measurements

  function frame(now) {
    scheduled = false;
    if (!running) return;
    const t0 = performance.now();
    const next = Module._rf_frame(now);
    const spent = performance.now() - t0;
    frameMs.push(spent);
    if (frameMs.length > 600) frameMs.shift();
    if (next === -2) return quit();
    if (next === -3) return;  // nothing is due: input, a resize or the driver wakes the loop
    if (next < 0) schedule(0);
    else schedule(next);
  }

  function schedule(ms) {
    if (scheduled) return;
    scheduled = true;
    if (ms <= 16) requestAnimationFrame(frame);
    else timer = setTimeout(() => requestAnimationFrame(frame), ms);
  }

  // Input and screen changes want a frame now, whatever the loop was sleeping for.
  function wake() {
    if (!running) return;
    if (scheduled && timer) {
      clearTimeout(timer);
      timer = 0;
      scheduled = false;
    }
    schedule(0);
  }

  function quit() {
    running = false;
    if (quitShown) return;
    quitShown = true;
    audio.pause(true);
    document.getElementById("bye").hidden = false;
  }

  document.getElementById("again").addEventListener("click", () => location.reload());

  // ---- the sound cache --------------------------------------------------------------

  // Sounds are made from recipes after the first frame, a slice of each frame, half a second
  // of work in all; the game keeps what it made in <data>/sound-cache, which here lives in
  // the browser's IndexedDB so that later visits have them at once. Without IndexedDB they
  // are only made again.
  const soundCache = "/data/sound-cache";
  let cacheMounted = false;

  function mountSoundCache() {
    if (typeof IDBFS === "undefined" || !window.indexedDB) return;
    try {
      FS.mkdirTree(soundCache);
      FS.mount(IDBFS, {}, soundCache);
    } catch (e) {
      console.warn("sound cache: " + e);
      return;
    }
    cacheMounted = true;
    addRunDependency("sound-cache");
    FS.syncfs(true, (err) => {
      if (err) console.warn("sound cache: not read: " + err);
      marks.soundCacheRead = performance.now();
      removeRunDependency("sound-cache");
    });
  }

  function cacheBytes() {
    if (!cacheMounted) return 0;
    try {
      return FS.readdir(soundCache).filter((f) => f !== "." && f !== "..")
          .reduce((n, f) => n + FS.stat(soundCache + "/" + f).size, 0);
    } catch (e) {
      return 0;
    }
  }

  // Once every sound is made and stored, the copies in memory go: the game read them and
  // never will again.
  function keepSoundCache() {
    if (!cacheMounted) return;
    if (running && call("rf_sounds_pending", "number", [], [])) {
      setTimeout(keepSoundCache, 500);
      return;
    }
    FS.syncfs(false, (err) => {
      if (err) console.warn("sound cache: not kept: " + err);
      try {
        FS.unmount(soundCache);
        cacheMounted = false;
      } catch (e) {
        console.warn("sound cache: " + e);
      }
    });
  }

  // ---- the game's module ------------------------------------------------------------

  let started;
  const ready = new Promise((resolve) => { started = resolve; });

  function call(name, ret, types, args) { return Module.ccall(name, ret, types, args); }

  window.Module = {
    arguments: gameArguments(),
    canvas: canvas,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    rfPage: {
      outputWidth: () => outW,
      outputHeight: () => outH,
      openUrl: (url) => window.open(url, "_blank", "noopener"),
      upload: upload,
      free: (id) => textures.delete(id),
      draw: draw,
      audio: audio,
    },
    preRun: [() => {
      marks.preRun = performance.now();
      measure();
      mountSoundCache();
    }],
    onRuntimeInitialized: () => {},
    postRun: [() => {
      marks.started = performance.now();
      running = true;
      applyScreen();
      schedule(0);
      started();
      setTimeout(keepSoundCache, 500);
    }],
    onAbort: (what) => {
      running = false;
      console.error("rankfall stopped: " + what);
    },
  };

  window.rankfall = {
    ready: ready,
    // A driver command (object or JSON text) in, its reply object out (docs/driver.md).
    driver(command) {
      const text = typeof command === "string" ? command : JSON.stringify(command);
      const reply = JSON.parse(call("rf_driver", "string", ["string"], [text]));
      wake();
      return reply;
    },
    // Where a canvas point (canvas units) lands on the page, in CSS pixels of the viewport.
    canvasToClient(x, y) {
      const p = JSON.parse(call("rf_canvas_to_screen", "string", ["number", "number"], [x, y]));
      const r = canvas.getBoundingClientRect();
      return {x: r.left + p[0] * (r.width / outW), y: r.top + p[1] * (r.height / outH)};
    },
    stats() {
      const sorted = frameMs.slice().sort((a, b) => a - b);
      const pick = (q) => (sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))] : 0);
      return {
        running: running,
        frames: frames,
        firstFrameMs: firstFrameAt,
        startup: Object.assign({}, marks),
        frameMedianMs: pick(0.5),
        frameP95Ms: pick(0.95),
        frameMaxMs: sorted.length ? sorted[sorted.length - 1] : 0,
        wasmBytes: Module.HEAPU8 ? Module.HEAPU8.length : 0,
        output: {w: outW, h: outH},
        render: JSON.parse(call("rf_render_stats", "string", [], [])),
        external: {
          soundBytes: Array.from(audio.clips.values()).reduce((n, c) => n + c.samples.byteLength, 0),
          soundCacheBytes: cacheBytes(),
        },
        audio: {
          context: audio.context ? audio.context.state : "none",
          voices: audio.voices.size,
          sounding: Array.from(audio.voices.values()).filter((v) => v.source).length,
          master: audio.masterVolume,
        },
      };
    },
    resetFrameTimes() { frameMs.length = 0; },
    // Paints the whole canvas at the next frame; resolves once that frame is drawn.
    repaintAll() {
      const before = frames;
      Module._rf_invalidate();
      wake();
      return new Promise((resolve) => {
        const check = () => (frames > before ? resolve() : requestAnimationFrame(check));
        requestAnimationFrame(check);
      });
    },
  };
})();

// The calls the game makes into its page. The work is done by the page's script
// (page.js, Module.rfPage); these only turn wasm memory into what it takes.
mergeInto(LibraryManager.library, {
  rf_page_width: function() { return Module.rfPage.outputWidth(); },
  rf_page_height: function() { return Module.rfPage.outputHeight(); },
  rf_open_url: function(url) { Module.rfPage.openUrl(UTF8ToString(url)); },

  rf_tex_upload: function(id, w, h, rgba) {
    Module.rfPage.upload(id, w, h, new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4));
  },
  rf_tex_free: function(id) { Module.rfPage.free(id); },
  rf_draw: function(commands, count, letterbox, viewX, viewY, viewW, viewH, outW, outH, rects, rectCount) {
    var first = commands >> 2;
    var r = rects >> 2;
    Module.rfPage.draw(HEAPF32.subarray(first, first + count * 19), count, letterbox,
                       viewX, viewY, viewW, viewH, outW, outH, HEAP32.subarray(r, r + rectCount * 4), rectCount);
  },

  rf_audio_load: function(clip, samples, count, rate) {
    var first = samples >> 1;
    Module.rfPage.audio.load(clip, HEAP16.slice(first, first + count), rate);
  },
  rf_audio_start: function(clip, voice, loop, volume) { Module.rfPage.audio.start(clip, voice, loop !== 0, volume); },
  rf_audio_stop: function(voice) { Module.rfPage.audio.stop(voice); },
  rf_audio_playing: function(voice) { return Module.rfPage.audio.playing(voice) ? 1 : 0; },
  rf_audio_master: function(volume) { Module.rfPage.audio.setMaster(volume); },
});

// A picture drawn turned, scaled or flipped straight onto a software surface in one pass.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace app {

// Where and how a picture lands: `to` is its rectangle before turning (output pixels),
// `degrees` turn it clockwise on screen about the rectangle's middle, `flip` is SDL's flip
// (applied before the turn) and `mod` tints and fades it, as SDL's colour and alpha mods do.
struct TurnedPlacement {
    SDL_FRect to{};
    double degrees = 0;
    int flip = SDL_FLIP_NONE;
    SDL_Color mod{255, 255, 255, 255};
};

// Blends `src` (ARGB8888, straight alpha, `pitch` bytes a row) over `out` (ARGB8888 or
// XRGB8888) as placed, sampled bilinearly with the picture's edges fading out; touches only
// pixels inside `clip` and within a pixel of the turned rectangle. False, drawing nothing,
// for any other output format.
//
// SDL's software renderer turns a copy of the whole picture for every draw, through three
// scratch surfaces, even where a clip leaves a few pixels of it to show: a card in flight
// cost most of a frame that way.
bool TurnBlend(const uint32_t* src, int w, int h, int pitch, SDL_Surface* out, const SDL_Rect& clip,
               const TurnedPlacement& at);

// Turns premultiplied ARGB (what TurnBlend leaves on a clear surface) back into straight
// alpha, as textures are blended.
void Unpremultiply(uint32_t* argb, size_t n);

}  // namespace app

#pragma once

#include <cstdint>

// The page's side of the web host, in web_page.js (linked as an Emscripten JS library). Each
// player on a page is its own module instance, so these reach the element that started it.
extern "C" {
// Sleeps `ms` milliseconds, giving the browser its turn (Asyncify unwinds the stack meanwhile);
// a key or a button in the player ends the sleep early.
void vortelle_page_sleep(int ms);
// Wall time in microseconds since the page opened, from the browser's monotonic clock.
double vortelle_page_now_us();
// Shows a 640 x 350 picture of RGBA bytes; `pointer_shown` hides the page's own mouse cursor.
void vortelle_page_frame(const uint8_t* rgba, int pointer_shown);
// Switches the player between the page and full screen.
void vortelle_page_toggle_fullscreen();
// Ends a vortelle_page_sleep early, once the event callback that calls it has returned.
void vortelle_page_wake();
// Tells the page how the show ended (the exit code and a few words), the tick count then and the
// host's figures.
void vortelle_page_finished(int exit_code, const char* how, uint32_t ticks, double frames,
                            double dropped_us);
// True once the page asked the show to stop (another show opened, the player removed).
int vortelle_page_stop_wanted();
}

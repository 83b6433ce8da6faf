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
// The moment the viewer asked to seek to, in microseconds of emulated time, once; -1 when none.
double vortelle_page_take_seek();
// True while the viewer holds the show.
int vortelle_page_paused();
// Holds the show, as the viewer would (a seek beyond the end stops at the last picture, paused).
void vortelle_page_pause();
// The speed the viewer asked for: 1 is real time.
double vortelle_page_rate();
// Where the show stands, in microseconds of emulated time, for the page's position and seek bar.
void vortelle_page_position(double us);
// A seek (or the start at a moment) has reached its moment `us`; the canvas shows its screen.
void vortelle_page_arrived(double us);
// What the dry run found: the show's length, then each chapter (when it begins, its line number
// and text).
void vortelle_page_length(double us);
void vortelle_page_chapter(double us, int line, const char* text);
}

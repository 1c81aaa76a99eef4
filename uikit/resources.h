// resources.h -- the compiled-in resources (icons, the splash picture).
#pragma once

// Registers the resource file with Qt; the program and every test that shows
// a window call it once before using an icon.
void InitResources();

// The wiring of each layer's calls into the layers above it, one function a
// layer; installSystemHooks (system/hooks.h) runs them all.
#pragma once

void wireRuntime();
void wireRender();
void wireWorld();
void wireAnim();
void wireSound();
void wireGame();

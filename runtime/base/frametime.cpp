// The frame clock (see frametime.h), with its start-up values.
#include "runtime/base/frametime.h"

int deltaT = 1093;
float videoDeltaT = 1001.0f / 60000.0f;
float frameSeconds = 1.0f / 30.0f;
float frameTimeFactor = 1.0f;

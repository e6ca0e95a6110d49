// Soft bodies: the simulations of cloth and flesh and their cached values
// lists.
#pragma once

// Frees every cached soft-body values list. Cannot fail.
void resetSoftBSimManager();

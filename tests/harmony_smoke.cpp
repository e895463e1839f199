/*
 * Checks that the harmony library links and scale 0 has seven notes.
 */
#include "harmony/MusicTheory.h"
#include <gtest/gtest.h>
TEST (Smoke, Builds) { EXPECT_EQ (MusicTheory::getScaleDef (0).count, 7); }

#include "SonvexAudioProcessor.h"

void SonvexAudioProcessor::startFigure (int, int, int, int) {}
void SonvexAudioProcessor::stopFiguresOfTrigger (int, int) {}
void SonvexAudioProcessor::processPatterns() {}
void SonvexAudioProcessor::flushDueOffs (ActivePattern&, int, int, int) {}

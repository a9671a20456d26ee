#pragma once
/**
 * `KT_LevelDisplay`: the level and activity values an instance keeps for the parameter
 * manager's meters ("MidiLed", "ChanMet", "inVU", "inPeak", "outVU", "outPeak"). The render
 * entry writes them on the audio thread; the parameter manager hands out their addresses as the
 * meters' storage.
 */

struct KT_LevelDisplay {
    float midiActivity;
    float channelMeter;
    float inputVU;
    float inputPeak;
    float outputVU;
    float outputPeak;
};

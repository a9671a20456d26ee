#include "ObjectLibrary/MidiModules/MM_PedalHandler.h"

void MM_PedalHandler::noteEvent(const MM_Note* e)
{
    if (e->velocity > 0.f || pedal < kPedalDown) {
        MM_MidiModule::noteEvent(e);
        return;
    }
    // The entry drops foreign channels and keys; this check keeps the table safe regardless.
    if (e->channel >= 0 && e->channel < 16 && e->key >= 0 && e->key < 128)
        ++deferred[e->channel][e->key];
    else
        MM_MidiModule::noteEvent(e);
}

void MM_PedalHandler::sustainPedal(float value)
{
    pedal = value;
    if (!(value >= kPedalDown))
        allNotesOff();
}

void MM_PedalHandler::clear()
{
    pedal = 0.f;
    for (auto& row : deferred)
        for (int32_t& count : row)
            count = 0;
}

void MM_PedalHandler::allNotesOff()
{
    for (int32_t channel = 0; channel < 16; ++channel) {
        for (int32_t key = 0; key < 128; ++key) {
            int32_t count = deferred[channel][key];
            deferred[channel][key] = 0;
            const MM_Note off { channel, key, 0.f };
            while (count-- > 0)
                next->noteEvent(&off);
        }
    }
}

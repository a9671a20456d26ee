#include "ObjectLibrary/MidiModules/KT_StepRecords.h"

using namespace KT_Serialization;

int32_t MM_Sequence::StepNote::getSerializedSize() const
{
    return 24;
}

void MM_Sequence::StepNote::write(std::ostream& s) const
{
    writeInt(s, kStepNoteTag);
    writeFloat(s, value1);
    writeFloat(s, value2);
    writeInt(s, value3);
    writeInt(s, value4);
    writeFloat(s, value5);
}

void MM_Sequence::StepNote::read(std::istream& s)
{
    int32_t first = 0;
    readInt(s, first);
    if (first == kStepNoteTag)
        readFloat(s, value1);
    else
        value1 = float(first);
    readFloat(s, value2);
    readInt(s, value3);
    readInt(s, value4);
    readFloat(s, value5);
}

int32_t MM_Sequence::StepControlEvent::getSerializedSize() const
{
    return 8 + event.getSerializedSize();
}

void MM_Sequence::StepControlEvent::write(std::ostream& s) const
{
    writeInt(s, kStepControlTag);
    writeInt(s, step);
    event.write(s);
}

void MM_Sequence::StepControlEvent::read(std::istream& s)
{
    int32_t first = 0;
    readInt(s, first);
    if (first == kStepControlTag)
        readInt(s, step);
    else
        step = first;
    event.read(s);
}

int32_t MM_Sequence::Params::getSerializedSize() const
{
    return notes.getSerializedSize() + controls.getSerializedSize();
}

void MM_Sequence::Params::write(std::ostream& s) const
{
    notes.write(s);
    controls.write(s);
}

void MM_Sequence::Params::read(std::istream& s)
{
    notes.read(s);
    controls.read(s);
}

const MM_Sequence::Params& MM_Sequence::defaultParams()
{
    static const Params params;
    return params;
}

namespace {
// Built when the library loads, as the sequence unit's default record always was.
[[maybe_unused]] const MM_Sequence::Params& gDefaultAtLoad = MM_Sequence::defaultParams();
} // namespace

#pragma once
/** Kinds of dragged or copied data; one clipboard format is registered per kind. */
enum class KT_DragDropType : int {
    Unknown = 0,
    PresetFile,
    PresetFolder,
    MidiFile,
    Text,
    Num,
};
static_assert(static_cast<int>(KT_DragDropType::Num) == 5, "five clipboard kinds");

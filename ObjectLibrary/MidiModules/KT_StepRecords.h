#pragma once
/**
 * Step-sequence records: the binary format of a step sequence (note steps and controller steps)
 * and the default parameter record that the library builds when it loads.
 *
 * Every record is a `KT_Serializable` written as 4-byte little-endian values. Readers accept the
 * older untagged layouts: a record whose first int is not its tag takes that int as its first
 * value. The arrays always hold all of their elements; the count only says how many are in use,
 * and every element is written and read whatever the count.
 *
 * No module of the instrument plays these sequences; they matter as a format and a default.
 *
 * Thread contract: the stream operations run on non-real-time threads and may throw the
 * serialization's "s.good()" assertion when a stream goes bad; `MM_Sequence::defaultParams` is
 * built at load and read-only afterwards (any thread).
 */
#include "KT_Files/KT_Serialization.h"
#include "ObjectLibrary/MidiModules/ControlEvent.h"

#include <array>
#include <cstdint>

/** Tag of a tagged step note and of either array. */
inline constexpr int32_t kStepNoteTag = 789;
/** Tag of a tagged control step. */
inline constexpr int32_t kStepControlTag = 709;

/**
 * A fixed-capacity array with a use count. Written as: tag 789, capacity N, count, then all N
 * elements. A stored capacity above N reads N elements and leaves the rest of the stream unread;
 * a stored count above N is held at N, so that a count never points past the elements.
 */
template <typename T, uint32_t N> class ArrayVector : public KT_Serializable {
public:
    static constexpr uint32_t kCapacity = N;

    uint32_t count = 0;
    // Each element is made by its own constructor: value-initialising the whole array makes
    // compilers write out thousands of constructor calls, one per element.
    std::array<T, N> elements;

    int32_t getSerializedSize() const override
    {
        return int32_t(12 + N * uint32_t(T().getSerializedSize()));
    }

    void write(std::ostream& s) const override
    {
        KT_Serialization::writeInt(s, kStepNoteTag);
        KT_Serialization::writeUInt(s, N);
        KT_Serialization::writeUInt(s, count);
        for (const T& element : elements)
            element.write(s);
    }

    void read(std::istream& s) override
    {
        int32_t first = 0;
        KT_Serialization::readInt(s, first);
        uint32_t storedCapacity = N;
        uint32_t storedCount = uint32_t(first);
        if (first == kStepNoteTag) {
            KT_Serialization::readUInt(s, storedCapacity);
            KT_Serialization::readUInt(s, storedCount);
        }
        count = storedCount < N ? storedCount : N;
        const uint32_t toRead = storedCapacity < N ? storedCapacity : N;
        for (uint32_t i = 0; i < toRead; ++i)
            elements[i].read(s);
    }
};

struct MM_Sequence {
    /** One note step: five values (float, float, int, int, float); 24 bytes with its tag. */
    class StepNote : public KT_Serializable {
    public:
        float value1 = 0.f;
        float value2 = 1.0f;
        int32_t value3 = 0;
        int32_t value4 = 0;
        float value5 = 1.0f;

        /** 24. */
        int32_t getSerializedSize() const override;
        void write(std::ostream& s) const override;
        /** A first int other than 789 is value 1 (as a float), from records without the tag. */
        void read(std::istream& s) override;
    };

    /** One controller step: the step value and its event; 20 bytes with its tag. */
    class StepControlEvent : public KT_Serializable {
    public:
        int32_t step = 0;
        ControlEvent event;

        /** 20. */
        int32_t getSerializedSize() const override;
        void write(std::ostream& s) const override;
        /** A first int other than 709 is the step value. */
        void read(std::istream& s) override;
    };

    static constexpr uint32_t kMaxNotes = 2048;
    static constexpr uint32_t kMaxControls = 800;

    /** The note array, then the control array; no tag of its own (65176 bytes). */
    class Params : public KT_Serializable {
    public:
        ArrayVector<StepNote, kMaxNotes> notes;
        ArrayVector<StepControlEvent, kMaxControls> controls;

        int32_t getSerializedSize() const override;
        void write(std::ostream& s) const override;
        void read(std::istream& s) override;
    };

    /** The default record built at load: every element at its defaults, both counts 0. */
    static const Params& defaultParams();
};

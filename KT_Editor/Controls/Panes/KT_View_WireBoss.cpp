// The wire boss: the target plug whose text ports keep the chains ("WireSequence") and the cable
// colours ("WireColorMap") of all target plugs, the plug names those texts use, the skin-loaded
// start-up every target runs, and the boss's timer tick. The texts come from patches and undo
// steps: every copy is bounded by its buffer, and a text that names unknown plugs, plugs of
// different sources or a chain that would loop is skipped.

#include "KT_Editor/Controls/Panes/KT_View_Wire.h"

#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/ViewMan/KT_UndoObject.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KT_Files/KT_SerializableDictionary.h"
#include "KantilFrame/Base/KT_Print.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"
#include "KantilFrame/Objects/KT_ModuleRecords.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
/** Nested sequence writes at most (a chain rewrite writes again for the plug it touched). */
constexpr int32_t kMaxWriteDepth = 8;

void plugNameOf(uint32_t hash, char* name)
{
    for (int i = 0; i < 3; ++i) {
        name[i] = kDigits[hash % 62u];
        hash /= 62u;
    }
    name[3] = '\0';
}

uint32_t hashText(uint32_t h, const char* text)
{
    if (text == nullptr)
        return h;
    for (const char* c = text; *c != '\0'; ++c)
        h = h * 37u + uint32_t(int32_t(static_cast<signed char>(*c)));
    return h;
}

/** Copies `value` into `buffer`, cut to the buffer's length less one; true when it fit. */
bool copyText(std::vector<char>& buffer, const void* value)
{
    if (buffer.empty())
        return false;
    const auto* text = static_cast<const char*>(value);
    const size_t room = buffer.size() - 1;
    const size_t length = strnlen(text, room);
    // The echo of our own text comes back as our own buffer.
    if (text != buffer.data())
        std::memmove(buffer.data(), text, length);
    std::fill(buffer.begin() + std::ptrdiff_t(length), buffer.end(), '\0');
    return true;
}

bool isEmptyText(const void* value)
{
    return static_cast<const char*>(value)[0] == '\0';
}

} // namespace

const char* KT_View_WireIn::getSequenceText() const
{
    return mSequenceText.empty() ? "" : mSequenceText.data();
}

const char* KT_View_WireIn::getColourText() const
{
    return mColourText.empty() ? "" : mColourText.data();
}

// ---- the text ports -----------------------------------------------------------------------------

void KT_View_WireIn::setSequenceTextFrom(const void* value)
{
    if (!copyText(mSequenceText, value))
        return;
    if (mSequenceText[0] == '\0')
        KT_STD::debugPrint("empty wire sequence set");
    if (sDragging)
        removeOrphanWires();
    else
        mNeedsResequence = true;
}

void KT_View_WireIn::setColourTextFrom(const void* value)
{
    if (mColourText.empty() || isEmptyText(value))
        return;
    copyText(mColourText, value);
    dropQueuedJobs();
    if (mColourMap == nullptr)
        mColourMap = std::make_unique<KT_SerializableDictionary>(kColourMapEntries);
    mColourMap->deserialize(std::string(mColourText.data()));
    if (!sDragging)
        mNeedsResequence = true;
}

void KT_View_WireIn::dropQueuedJobs()
{
    forEachRegistered([](KT_View_WireIn& plug) {
        KT_WireCache::dropJobsOf(&plug.mSlot);
        // A dropped job never clears the flag: the next draw asks again.
        plug.mSlot.setCacheBusy(false);
    });
}

// ---- becoming the boss, plug names --------------------------------------------------------------

void KT_View_WireIn::becomeBoss()
{
    int32_t count = 1;
    sendMessage(0, kMsgCountWires, kCountAll, &count);
    count = std::clamp(count, int32_t(1), int32_t(100000));
    mPlugTable.assign(size_t(count), KT_WirePlugEntry {});
    registerInTable(this, mPlugTable.data(), count);
    sendMessage(0, kMsgRegisterPlug, count, mPlugTable.data());
}

void KT_View_WireIn::registerInTable(KT_View_WireIn* boss, KT_WirePlugEntry* table, int32_t count)
{
    if (boss == nullptr || table == nullptr || count <= 0)
        return;
    uint32_t h = 0;
    const ParameterInfo* record = getParamInfo(kSelectorPort);
    if (record != nullptr) {
        h = hashText(h, record->shortName);
        KT_View_Interface* vi = viewInterface();
        if (const KT_ObjectInfoRow* module
            = vi != nullptr ? vi->getModuleInfo(record->moduleID) : nullptr) {
            char moduleName[sizeof(module->shortName) + 1] {};
            std::memcpy(moduleName, module->shortName, sizeof(module->shortName));
            h = hashText(h, moduleName);
        }
    }
    char name[8] {};
    // At most `count` names are taken, so a free one comes within count + 1 tries.
    for (int32_t tries = 0; tries <= count; ++tries, ++h) {
        plugNameOf(h, name);
        bool taken = false;
        for (int32_t i = 0; i < count && !taken; ++i)
            taken = table[i].plug != nullptr && table[i].plug != this
                && std::strcmp(table[i].name, name) == 0;
        if (!taken)
            break;
    }
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].plug == this)
            table[i] = KT_WirePlugEntry {};
    }
    for (int32_t i = 0; i < count; ++i) {
        if (table[i].plug != nullptr)
            continue;
        std::memcpy(table[i].name, name, sizeof(name));
        table[i].plug = this;
        std::memcpy(mPlugName, name, sizeof(mPlugName));
        mBoss = boss;
        return;
    }
    KT_STD::debugPrint("%s: the wire boss's plug table is full", getName());
}

KT_View_WireIn* KT_View_WireIn::findPlug(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    for (const KT_WirePlugEntry& entry : mPlugTable)
        if (entry.plug != nullptr && std::strncmp(entry.name, name, sizeof(entry.name)) == 0)
            return entry.plug;
    return nullptr;
}

void KT_View_WireIn::searchBoss()
{
    KT_STD::debugPrint("no wire boss found!!!");
    KT_View_WireIn* found = nullptr;
    sendMessage(0, kMsgWhoIsBoss, 0, &found);
    if (found != nullptr) {
        KT_STD::debugPrint("ALERT! Wireboss was not propagated!");
        return;
    }
    KT_STD::debugPrint("nope, none here");
    KT_View_Interface* vi = viewInterface();
    if (vi == nullptr) {
        KT_STD::debugPrint("can't find wire parameters...");
        return;
    }
    const ParameterInfo* sequence = nullptr;
    const ParameterInfo* colours = nullptr;
    const int32_t count = vi->getNumParameters(false);
    for (int32_t i = 0; i < count && (sequence == nullptr || colours == nullptr); ++i) {
        const ParameterInfo* record = vi->getParameterInfo(i, false);
        if (record == nullptr)
            continue;
        auto named = [record](const char* name) {
            return std::strncmp(record->shortName, name, sizeof(record->shortName)) == 0
                || std::strncmp(record->longName, name, sizeof(record->longName)) == 0;
        };
        if (sequence == nullptr && named("WireSequence"))
            sequence = record;
        else if (colours == nullptr && named("WireColorMap"))
            colours = record;
    }
    if (sequence == nullptr || colours == nullptr) {
        KT_STD::debugPrint("can't find wire parameters...");
        return;
    }
    connectParameterPort(kSequencePort, sequence);
    connectParameterPort(kColourPort, colours);
    receiveMessage(this, kMsgSkinLoaded, 0, nullptr);
    found = nullptr;
    sendMessage(0, kMsgWhoIsBoss, 0, &found);
    if (found == nullptr && isPortBound(kSequencePort))
        found = this;
    if (found != nullptr)
        KT_STD::debugPrint("You, %s Wireboss is %s", getName(), found->getName());
    else
        KT_STD::debugPrint("still no boss :-(");
}

// ---- skin loaded --------------------------------------------------------------------------------

void KT_View_WireIn::handleSkinLoaded()
{
    if (isPortBound(kSequencePort))
        becomeBoss();
    if (mColourMap != nullptr && mPlugName[0] != '\0' && mColourMap->hasKey(mPlugName)) {
        setProperty("WireColor", 0, mColourMap->get(mPlugName).c_str());
    } else {
        // Chosen from the source, not from what was opened before: the same every time.
        mColourIndex = colourOfValue(mValue);
        setWireColour(mColourIndex);
    }
    readPreferences();
    if (sWireWeight == kWireNatural && mSequenced) {
        requestCacheUpdate();
        invalidatePath();
    }
    if (mWaitingForSource) {
        mSource = findSourceFor(mValue);
        if (mSource != nullptr) {
            mWaitingForSource = false;
            updatePath(true);
            invalidatePath();
            if (KT_ViewMan* viewMan = editorViewMan()) {
                if (mValue != 0)
                    viewMan->registerPriorityControl(this, true, 0);
                else
                    viewMan->unregisterPriorityControl(this);
            }
        } else {
            const char* text = valueTextOf(mValue);
            KT_STD::debugPrint(
                "oopsie, still no Wiresource: %s - %s", getName(), text != nullptr ? text : "");
        }
    }
    reSequenceWires();
}

// ---- the sequence and the colour map ------------------------------------------------------------

void KT_View_WireIn::writeWireSequence(KT_View_WireIn* plug)
{
    if (sWriteDepth >= kMaxWriteDepth) {
        KT_STD::debugPrint("KT_View_WireIn::writeWireSequence nested too deep");
        return;
    }
    ++sWriteDepth;
    if (plug != nullptr) {
        forEachRegistered([plug](KT_View_WireIn& other) {
            if (&other != plug && other.mChainedTo == plug)
                other.receiveMessage(plug, kMsgRechain, 0, plug);
        });
    }
    --sWriteDepth;
    if (mPlugTable.empty() || mSequenceText.empty())
        return;
    std::fill(mSequenceText.begin(), mSequenceText.end(), '\0');
    std::fill(mColourText.begin(), mColourText.end(), '\0');
    std::string sequence;
    const size_t room = mSequenceText.size() - 1;
    forEachRegistered([&](KT_View_WireIn& other) {
        if (other.mChainedTo == nullptr || other.mPlugName[0] == '\0')
            return;
        const std::string record
            = std::string(other.mPlugName) + ">" + other.mChainedTo->mPlugName + ":";
        // Whole records only: a cut record would name a plug that is not there.
        if (sequence.size() + record.size() <= room)
            sequence += record;
        if (mColourMap != nullptr)
            mColourMap->set(other.mPlugName, std::to_string(other.mColourIndex));
    });
    std::memcpy(mSequenceText.data(), sequence.data(), sequence.size());
    KT_STD::debugPrint("wire sequence: %s", mSequenceText.data());
    if (mColourMap != nullptr)
        publishColourMap();
    if (isPortBound(kSequencePort))
        changeParameterValue(kSequencePort, mSequenceText.data());
}

void KT_View_WireIn::publishColourMap()
{
    if (mColourMap == nullptr || mColourText.empty())
        return;
    const std::string text = mColourMap->serialize();
    const size_t length = std::min(text.size(), mColourText.size() - 1);
    std::memcpy(mColourText.data(), text.data(), length);
    std::fill(mColourText.begin() + std::ptrdiff_t(length), mColourText.end(), '\0');
    if (isPortBound(kColourPort))
        changeParameterValue(kColourPort, mColourText.data());
}

void KT_View_WireIn::setColourMapEntry(KT_View_WireIn* plug)
{
    if (mColourMap == nullptr || plug == nullptr)
        return;
    const std::string colour = std::to_string(plug->mColourIndex);
    forEachRegistered([&](KT_View_WireIn& other) {
        if (&other == plug || other.mChainedTo != plug)
            return;
        mColourMap->set(other.mPlugName, colour);
        other.mColourIndex = sNextWireColour % kNumWireColours;
        other.setWireColour(other.mColourIndex);
    });
    if (plug->mPlugName[0] != '\0')
        mColourMap->set(plug->mPlugName, colour);
    publishColourMap();
}

void KT_View_WireIn::notifyBossAboutWireColourRemoval(KT_View_WireIn* plug)
{
    KT_STD::debugPrint("KT_View_WireIn::notifyBossAboutWireColourRemoval");
    if (mColourMap == nullptr || plug == nullptr)
        return;
    mColourMap->remove(plug->mPlugName);
    publishColourMap();
}

void KT_View_WireIn::reSequenceWires()
{
    if (mSequenceText.empty())
        return;
    KT_STD::debugPrint("RESEQUENCE!");
    forEachRegistered([this](KT_View_WireIn& plug) {
        if (mColourMap != nullptr && mColourMap->hasKey(plug.mPlugName))
            plug.setProperty("WireColor", 0, mColourMap->get(plug.mPlugName).c_str());
        plug.mSequenced = true;
        if (plug.mChainedTo != nullptr) {
            plug.invalidatePath();
            plug.mChainedTo = nullptr;
            plug.updatePath(true);
            plug.refreshCache();
            plug.invalidatePath();
        }
    });
    const size_t length = strnlen(mSequenceText.data(), mSequenceText.size());
    if (length > kMaxSequenceLength) {
        KT_STD::debugPrint("KT_View_WireIn::reSequenceWires exceeds max length of 10kB");
        return;
    }
    // The work copy: the plugs' own writes may change the sequence buffer meanwhile.
    const std::string work(mSequenceText.data(), length);
    std::string_view chained;
    bool haveChained = false;
    size_t start = 0;
    // Every record ends with ':'; a text that stops inside one leaves that one out.
    for (size_t i = 0; i < work.size(); ++i) {
        const char c = work[i];
        if (c != ':' && c != '>')
            continue;
        const std::string_view token(work.data() + start, i - start);
        start = i + 1;
        if (c == '>') {
            chained = token;
            haveChained = true;
            continue;
        }
        if (!haveChained)
            continue;
        haveChained = false;
        // Plug names are three characters: anything longer names no plug.
        if (chained.size() >= 8 || token.size() >= 8)
            continue;
        const std::string first(chained);
        const std::string second(token);
        KT_View_WireIn* a = findPlug(first.c_str());
        KT_View_WireIn* b = findPlug(second.c_str());
        if (a == nullptr || b == nullptr || a == b || a->mValue != b->mValue || chainReaches(b, a))
            continue;
        a->mChainedTo = b;
        a->updatePath(true);
        a->invalidatePath();
        if (sWireWeight == kWireNatural)
            a->requestCacheUpdate();
    }
    forEachRegistered([this](KT_View_WireIn& plug) {
        if (mColourMap != nullptr && mColourMap->hasKey(plug.mPlugName))
            return;
        plug.setProperty("WireColor", 0, std::to_string(plug.mColourIndex).c_str());
    });
}

void KT_View_WireIn::removeOrphanWires()
{
    KT_SerializableDictionary chains(kOrphanMapEntries);
    forEachRegistered([&chains](KT_View_WireIn& plug) {
        if (plug.mChainedTo != nullptr && plug.mPlugName[0] != '\0')
            chains.set(plug.mPlugName, plug.mChainedTo->mPlugName);
    });
    // Entries that lead to a plug with a cable of its own are no orphans.
    std::vector<std::string> pending;
    forEachRegistered([&pending](KT_View_WireIn& plug) {
        if (plug.mSource != nullptr && plug.mChainedTo == nullptr && plug.mPlugName[0] != '\0')
            pending.emplace_back(plug.mPlugName);
    });
    while (!pending.empty()) {
        const std::string target = std::move(pending.back());
        pending.pop_back();
        for (const std::string& key : chains.getKeys()) {
            if (chains.get(key) == target) {
                chains.remove(key);
                pending.push_back(key);
            }
        }
    }
    const std::vector<std::string> orphans = chains.getKeys();
    if (orphans.empty())
        return;
    KT_STD::debugPrint("orphan wires:\n");
    for (const std::string& name : orphans) {
        KT_STD::debugPrint("will remove orphan wire: %s\n", name.c_str());
        KT_View_WireIn* plug = findPlug(name.c_str());
        if (plug == nullptr)
            continue;
        // The records join the pending step: one undo brings them all back.
        plug->mChainedTo = nullptr;
        plug->disconnect();
    }
}

// ---- the tick -----------------------------------------------------------------------------------

void KT_View_WireIn::timer()
{
    if (mNeedsResequence) {
        reSequenceWires();
        mNeedsResequence = false;
    }
    if (sWireWeight != kWireNatural)
        return;
    forEachRegistered([](KT_View_WireIn& plug) {
        if (plug.mSource == nullptr || !plug.isVisible() || !plug.mSource->isVisible()
            || !plug.mSequenced || plug.mMouseIsDown || plug.mCacheShown || plug.isCacheBusy())
            return;
        // A finished image reaches the screen once.
        plug.mCacheShown = true;
        plug.invalidatePath();
    });
}

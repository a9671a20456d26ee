// The audio manager's check of the module tree's parameter declarations, run at the end of
// engage: names unique per module, a parent for every module that is not a circuit, and the
// storage of assignable continuous parameters inside the block they belong to.

#include "KantilFrame/AudioMan/KT_AudioMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Objects/KT_AudioObject.h"

#include <cstring>

namespace {

bool isCircuit(const KT_Tree* node)
{
    return node != nullptr && (node->getFlags() & KT_TYPE_AudioCircuit) != 0;
}

/** The module whose block holds node's parameters: itself below a circuit, else its ancestor
 *  directly below the nearest circuit. */
KT_AudioObject* blockOwner(KT_AudioObject* node)
{
    KT_Tree* owner = node;
    while (owner->getParent() != nullptr && !isCircuit(owner->getParent()))
        owner = owner->getParent();
    auto* module = dynamic_cast<KT_AudioObject*>(owner);
    return module != nullptr ? module : node;
}

void checkNames(KT_AudioObject* node)
{
    const int32_t n = node->getNumParameters(false);
    for (int32_t i = 1; i < n; ++i) {
        // A copy: generated records share one scratch record that the next call overwrites.
        const ParameterInfo* record = node->getParameterInfoRecursive(i);
        if (record == nullptr)
            continue;
        const ParameterInfo current = *record;
        for (int32_t j = 0; j < i; ++j) {
            const ParameterInfo* earlier = node->getParameterInfoRecursive(j);
            if (earlier != nullptr
                && std::strncmp(current.longName, earlier->longName, sizeof(current.longName))
                    == 0) {
                KT_STD::debugPrint("ERROR! parameter name %s in module %s is not unique ",
                    current.longName, node->getName());
                KT_ASSERT_AT(false, "KantilFrame/KT_AudioManager", 2441, "false");
            }
        }
        for (int32_t j = 0; j < i; ++j) {
            const ParameterInfo* earlier = node->getParameterInfoRecursive(j);
            if (earlier != nullptr
                && std::strncmp(current.shortName, earlier->shortName, sizeof(current.shortName))
                    == 0) {
                KT_STD::debugPrint("ERROR! parameter short name %s in module %s is not unique",
                    current.shortName, node->getName());
                KT_ASSERT_AT(false, "KantilFrame/KT_AudioManager", 2451, "false");
            }
        }
    }
}

void checkStorage(KT_AudioObject* node)
{
    // A circuit keeps its own parameters apart from its children's blocks: nothing to check.
    if (isCircuit(node))
        return;
    if (node->getParent() == nullptr) {
        KT_STD::debugPrint("ALERT! Object %s is not a circuit and has no parent", node->getName());
        return;
    }
    KT_AudioObject* owner = blockOwner(node);
    if (owner != node && (node->getFlags() & KT_TYPE_AudioProxy) == 0)
        KT_STD::debugPrint("ALERT! Object %s has parameter struct in %s but isn't a "
                           "KT_TYPE_AudioProxy",
            node->getName(), owner->getName());
    const uint8_t* begin = owner->mSharedMemory;
    if (begin == nullptr)
        return;
    const uint8_t* end = begin + size_t(owner->mSharedWords) * 4;
    const int32_t n = node->getNumParameters(false);
    for (int32_t i = 0; i < n; ++i) {
        const ParameterInfo* info = node->getParameterInfo(i);
        if (info == nullptr || (info->type & 0xff) != KT_PARAM_CONTINUOUS
            || (info->flags & KT_PF_Assignable) == 0)
            continue;
        const auto* storage = static_cast<const uint8_t*>(node->getParameterPointer(i));
        if (storage == nullptr)
            continue;
        if (storage < begin)
            KT_STD::debugPrint("ALERT! Parameter %s:%s points below Param Struct", node->getName(),
                info->longName);
        else if (storage + sizeof(float) > end)
            KT_STD::debugPrint("ALERT! Parameter %s:%s points beyond Param Struct", node->getName(),
                info->longName);
    }
}

} // namespace

void KT_AudioMan::buildParameterTable(KT_AudioObject* node)
{
    // Siblings in a loop, children by recursion: the depth is the tree's, not the chain's.
    for (KT_AudioObject* module = node; module != nullptr;
         module = dynamic_cast<KT_AudioObject*>(module->getNextSibling())) {
        checkNames(module);
        checkStorage(module);
        if (auto* child = dynamic_cast<KT_AudioObject*>(module->getFirstChild()))
            buildParameterTable(child);
    }
}

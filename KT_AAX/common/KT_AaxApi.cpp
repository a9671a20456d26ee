// The plug-in's side of our AAX interface: parameters with their tapers, the parameter manager,
// and the effect-parameters and GUI bases with the answers of an effect that offers nothing.
#include "KT_AAX/common/KT_AaxApi.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace KT_Aax {

Parameter::Parameter(std::string id, std::string name, ParameterKind kind, TaperKind taper,
    double minimum, double maximum, double defaultValue, int32_t steps, bool automatable)
    : mId(std::move(id))
    , mName(std::move(name))
    , mKind(kind)
    , mTaper(taper)
    , mDisplay(kind == ParameterKind::kBool
              ? DisplayKind::kBinary
              : (kind == ParameterKind::kInt32 ? DisplayKind::kInteger : DisplayKind::kFloat))
    , mMinimum(minimum)
    , mMaximum(maximum)
    , mSteps(steps)
    , mAutomatable(automatable)
{
    mDefaultNormalized = toNormalized(defaultValue);
    mNormalized = mDefaultNormalized;
}

void Parameter::setDisplay(DisplayKind display, std::string falseText, std::string trueText)
{
    mDisplay = display;
    mFalseText = std::move(falseText);
    mTrueText = std::move(trueText);
}

void Parameter::setNormalized(double value)
{
    // A host value that is not a number keeps the last one.
    if (!std::isfinite(value))
        return;
    mNormalized = std::clamp(value, 0.0, 1.0);
}

double Parameter::toNormalized(double real) const
{
    if (!std::isfinite(real))
        return 0.0;
    if (mTaper == TaperKind::kBinary)
        return real >= 0.5 ? 1.0 : 0.0;
    if (mMaximum == mMinimum)
        return 0.0;
    return std::clamp((real - mMinimum) / (mMaximum - mMinimum), 0.0, 1.0);
}

double Parameter::toReal(double normalized) const
{
    if (mTaper == TaperKind::kBinary)
        return normalized >= 0.5 ? 1.0 : 0.0;
    const double real = mMinimum + (mMaximum - mMinimum) * normalized;
    return mKind == ParameterKind::kInt32 ? std::floor(real + 0.5) : real;
}

bool Parameter::valueAsBool() const
{
    return toReal(mNormalized) >= 0.5;
}

int32_t Parameter::valueAsInt32() const
{
    return int32_t(std::floor(toReal(mNormalized) + 0.5));
}

float Parameter::valueAsFloat() const
{
    return float(toReal(mNormalized));
}

void Parameter::setValueBool(bool value)
{
    setNormalized(toNormalized(value ? 1.0 : 0.0));
}

void Parameter::setValueInt32(int32_t value)
{
    setNormalized(toNormalized(double(value)));
}

void Parameter::setValueFloat(float value)
{
    setNormalized(toNormalized(double(value)));
}

void ParameterManager::add(std::unique_ptr<Parameter> parameter)
{
    if (parameter != nullptr)
        mParameters.push_back(std::move(parameter));
}

Parameter* ParameterManager::at(int32_t position) const
{
    if (position < 0 || position >= count())
        return nullptr;
    return mParameters[size_t(position)].get();
}

Parameter* ParameterManager::find(const std::string& id) const
{
    const int32_t position = indexOf(id);
    return position < 0 ? nullptr : mParameters[size_t(position)].get();
}

int32_t ParameterManager::indexOf(const std::string& id) const
{
    for (size_t i = 0; i < mParameters.size(); ++i)
        if (mParameters[i]->identifier() == id)
            return int32_t(i);
    return -1;
}

Result EffectParameters::Initialize(Controller* controller)
{
    mController = controller;
    return EffectInit();
}

Result EffectParameters::Uninitialize()
{
    mParameterManager.clear();
    mPackets.clear();
    mController = nullptr;
    return kSuccess;
}

Result EffectParameters::UpdateParameterNormalizedValue(const std::string& id, double value)
{
    Parameter* parameter = mParameterManager.find(id);
    if (parameter == nullptr)
        return kErrorInvalidParameterId;
    parameter->setNormalized(value);
    ++mNumPlugInChanges;
    return kSuccess;
}

Result EffectParameters::NotificationReceived(TypeId type, const void* data, uint32_t bytes)
{
    (void)type;
    (void)data;
    (void)bytes;
    return kSuccess;
}

Result EffectParameters::ResetFieldData(int32_t field, void* data, uint32_t bytes)
{
    (void)field;
    (void)data;
    (void)bytes;
    return kErrorInvalidFieldIndex;
}

Result EffectParameters::GetNumberOfChunks(int32_t* count) const
{
    if (count == nullptr)
        return kErrorNullObject;
    *count = 1;
    return kSuccess;
}

Result EffectParameters::GetChunkIDFromIndex(int32_t index, TypeId* chunkId) const
{
    (void)index;
    (void)chunkId;
    return kErrorInvalidChunkIndex;
}

Result EffectParameters::GetChunkSize(TypeId chunkId, uint32_t* size)
{
    (void)chunkId;
    if (size != nullptr)
        *size = 0;
    return kSuccess;
}

Result EffectParameters::GetChunk(TypeId chunkId, uint8_t* chunk, uint32_t bytes)
{
    (void)chunkId;
    (void)chunk;
    (void)bytes;
    return kSuccess;
}

Result EffectParameters::SetChunk(TypeId chunkId, const uint8_t* chunk, uint32_t bytes)
{
    (void)chunkId;
    (void)chunk;
    (void)bytes;
    return kSuccess;
}

Result EffectParameters::CompareActiveChunk(
    TypeId chunkId, const uint8_t* chunk, uint32_t bytes, bool* isEqual)
{
    (void)chunkId;
    (void)chunk;
    (void)bytes;
    (void)isEqual;
    return kSuccess;
}

Result EffectParameters::GetCustomData(TypeId block, uint32_t bytes, void* data, uint32_t* written)
{
    (void)block;
    (void)bytes;
    (void)data;
    if (written != nullptr)
        *written = 0;
    return kSuccess;
}

Result EffectParameters::SetCustomData(TypeId block, uint32_t bytes, const void* data)
{
    (void)block;
    (void)bytes;
    (void)data;
    return kSuccess;
}

Result EffectParameters::GetParameterNormalizedValue(const std::string& id, double* value) const
{
    const Parameter* parameter = mParameterManager.find(id);
    if (parameter == nullptr || value == nullptr)
        return kErrorInvalidParameterId;
    *value = parameter->normalized();
    return kSuccess;
}

Result EffectParameters::SetParameterNormalizedValue(const std::string& id, double value)
{
    // The host would record the edit as automation and report it back: the same path.
    return UpdateParameterNormalizedValue(id, value);
}

Result EffectParameters::TouchParameter(const std::string& id)
{
    if (mParameterManager.find(id) == nullptr)
        return kErrorInvalidParameterId;
    return mController != nullptr ? mController->touchParameter(id) : kErrorNullObject;
}

Result EffectParameters::ReleaseParameter(const std::string& id)
{
    if (mParameterManager.find(id) == nullptr)
        return kErrorInvalidParameterId;
    return mController != nullptr ? mController->releaseParameter(id) : kErrorNullObject;
}

int32_t EffectParameters::packetField(const std::string& id) const
{
    const auto found = mPackets.find(id);
    return found == mPackets.end() ? -1 : found->second;
}

void EffectParameters::registerPacket(const std::string& id, int32_t field)
{
    mPackets[id] = field;
}

Result EffectGUI::SetViewContainer(ViewContainer* container)
{
    if (container == mContainer)
        return kSuccess;
    if (mContainer != nullptr)
        DeleteViewContainer();
    mContainer = container;
    if (mContainer != nullptr) {
        CreateViewContents();
        CreateViewContainer();
    }
    return kSuccess;
}

} // namespace KT_Aax

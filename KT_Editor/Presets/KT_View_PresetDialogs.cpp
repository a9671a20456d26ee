// The "Save Preset" box and the view manager's request for it: its fields, the checks of the
// typed name, the patch's meta texts and the save through the preset host.

#include "KT_Editor/Presets/KT_View_PresetDialogs.h"

#include "KT_Editor/Control/KT_ViewControl.h"
#include "KT_Editor/Controls/Text/KT_View_TextField.h"
#include "KT_Editor/Interface/KT_View_Interface.h"
#include "KT_Editor/Presets/KT_ViewPresetHost.h"
#include "KT_Editor/ViewMan/KT_MessageBoxes.h"
#include "KT_Editor/ViewMan/KT_ViewMan.h"
#include "KantilFrame/Base/KT_STD.h"
#include "KantilFrame/Base/KT_Types.h"

#include <cstring>
#include <memory>
#include <utility>

namespace {

constexpr uint32_t kSaveAllLayers = 0xFFFFFFFFu;
/** The module whose list a save without a selected module goes to. */
constexpr const char* kSaveDefaultModule = "Presets";
/** The most bytes of a refused name that its box repeats. */
constexpr size_t kSaveShownNameBytes = 64;

std::string saveCut(const std::string& text, size_t bytes)
{
    return text.substr(0, KT_LineEditor::cutOnCharacter(text.c_str(), text.size(), bytes));
}

/** The record of a text parameter of the patch, or null. */
const ParameterInfo* saveTextRecord(KT_View_Interface* vi, int32_t index)
{
    if (vi == nullptr || index < 0)
        return nullptr;
    const ParameterInfo* record = vi->getParameterInfo(index, false);
    return record != nullptr && KT_isComplexType(record->type) ? record : nullptr;
}

/** A meta text of the patch, at most `bytes` bytes on a character boundary; empty when none. */
std::string saveReadText(KT_View_Interface* vi, int32_t index, size_t bytes)
{
    const ParameterInfo* record = saveTextRecord(vi, index);
    if (record == nullptr || !(record->maxValue >= 1.f) || record->maxValue > float(1 << 20))
        return {};
    const auto* text = static_cast<const char*>(vi->getParameterValuePointer(index));
    if (text == nullptr)
        return {};
    return saveCut(std::string(text, strnlen(text, size_t(record->maxValue))), bytes);
}

void saveWriteText(KT_View_Interface* vi, int32_t index, const std::string& text)
{
    if (const ParameterInfo* record = saveTextRecord(vi, index))
        vi->setParameterFromText(record, text.c_str());
    else
        KT_STD::debugPrint("Save Preset: parameter %d holds no text", int(index));
}

int32_t saveMetaIndex(KT_View_Interface* vi)
{
    const ParameterInfo* author = vi != nullptr ? vi->findParameter("PCore", "MetaA") : nullptr;
    return author != nullptr ? author->ParamID : -1;
}

/** The notice of a refused name; closing it brings the dialog back with its texts. */
class SaveRefusalBox : public KT_View_SimpleMessageBox {
public:
    SaveRefusalBox(KT_ViewMan* viewMan, const std::string& message, std::string module,
        const KT_View_SavePresetBox::Texts& texts)
        : KT_View_SimpleMessageBox(viewMan, KT_View_SavePresetBox::kRefusedTitle, message.c_str())
        , mModule(std::move(module))
        , mTexts(texts)
    {
    }
    void onConfirmButtonClicked() override
    {
        KT_View_SimpleMessageBox::onConfirmButtonClicked();
        reopen();
    }
    void onAbortButtonClicked() override
    {
        KT_View_SimpleMessageBox::onAbortButtonClicked();
        reopen();
    }

private:
    void reopen()
    {
        mViewMan->messageBoxes().showModal(
            std::make_unique<KT_View_SavePresetBox>(mViewMan, mModule, mTexts));
    }

    std::string mModule;
    KT_View_SavePresetBox::Texts mTexts;
};

} // namespace

// ---- the box ------------------------------------------------------------------------------------

KT_View_SavePresetBox::KT_View_SavePresetBox(
    KT_ViewMan* viewMan, std::string module, const Texts& texts)
    : KT_View_BaseModalMessageBox(kTitle, "Tab: next field. Return: new line. Ctrl+Return: save.",
        "OK", kModalSavePreset, viewMan)
    , mModule(std::move(module))
{
    for (size_t i = 0; i < kFieldCount; ++i) {
        mOpening[i] = saveCut(texts[i], kFieldBytes[i]);
        mShown[i] = shownText(int32_t(i), mOpening[i]);
    }
}

std::string KT_View_SavePresetBox::shownText(int32_t field, const std::string& text)
{
    if (!isMultiLineField(field))
        return oneLine(text);
    KT_LineEditor editor(kFieldBytes[size_t(field)]);
    editor.setMultiLine(true);
    editor.setText(text.c_str());
    return editor.text();
}

std::string KT_View_SavePresetBox::oneLine(const std::string& text)
{
    std::string line = text;
    for (char& c : line)
        if (static_cast<unsigned char>(c) <= 31u)
            c = ' ';
    return line;
}

const char* KT_View_SavePresetBox::whyNameRefused(const std::string& name)
{
    // The name becomes a file name in the preset folder: no path, no way out of the folder.
    if (name.find('/') != std::string::npos)
        return "it holds '/'";
    if (name.find('\\') != std::string::npos)
        return "it holds '\\'";
    if (name.find("..") != std::string::npos)
        return "it holds '..'";
    for (const char c : name)
        if (static_cast<unsigned char>(c) <= 31u || c == 127)
            return "it holds a control character";
    return nullptr;
}

bool KT_View_SavePresetBox::init()
{
    if (!KT_View_BaseModalMessageBox::init())
        return false;
    for (size_t i = 0; i < kFieldCount; ++i) {
        mAreas[i] = findControlByName(boxPane(), kFieldAreas[i]);
        if (mAreas[i] == nullptr) {
            KT_STD::debugPrint("Error! KT_View_SavePresetBox::init can't find %s", kFieldAreas[i]);
            return false;
        }
    }
    return true;
}

void KT_View_SavePresetBox::show()
{
    KT_View_BaseModalMessageBox::show();
    if (mFields[0] != nullptr || mViewMan == nullptr)
        return;
    // Each field lies in its area (placed now, after the box was centred).
    for (size_t i = 0; i < kFieldCount; ++i) {
        auto* field = new KT_View_TextField(mViewMan, mAreas[i]->getBounds(), kFieldBytes[i]);
        field->setMultiLine(isMultiLineField(int32_t(i)));
        field->editor().setText(mShown[i].c_str());
        mAreas[i]->addChildControl(field, kSaveAllLayers, false);
        field->setLayerVisible(true, kSaveAllLayers, false);
        field->setObjectFlags(false, true, false);
        field->setFocused(false);
        // The field may outlive this box (until the next box's controls replace it): the press
        // finds the box that is shown now.
        field->setPressHook([viewMan = mViewMan, field] {
            auto* box = dynamic_cast<KT_View_SavePresetBox*>(viewMan->messageBoxes().getCurrent());
            if (box == nullptr || box->isClosed())
                return;
            for (int32_t n = 0; n < kFieldCount; ++n)
                if (box->getField(n) == field)
                    box->setFocus(n);
        });
        mFields[i] = field;
    }
    mFields[size_t(mFocus)]->setFocused(true);
    if (blockerPane() != nullptr)
        blockerPane()->redrawSelf();
}

void KT_View_SavePresetBox::setFocus(int32_t field)
{
    if (field < 0 || field >= kFieldCount)
        return;
    if (mFields[size_t(mFocus)] != nullptr)
        mFields[size_t(mFocus)]->setFocused(false);
    mFocus = field;
    if (mFields[size_t(mFocus)] != nullptr)
        mFields[size_t(mFocus)]->setFocused(true);
}

std::string KT_View_SavePresetBox::getText(int32_t field) const
{
    if (field < 0 || field >= kFieldCount)
        return {};
    const size_t i = size_t(field);
    if (mFields[i] == nullptr)
        return mOpening[i];
    const std::string& text = mFields[i]->editor().text();
    return text == mShown[i] ? mOpening[i] : text;
}

bool KT_View_SavePresetBox::handleKey(int32_t keyCode, uint32_t modifiers, const char* text)
{
    if (mClosed || mViewMan == nullptr)
        return false;
    switch (keyCode) {
    case KT_View_TextField::kKeyTab:
        setFocus((mFocus + ((modifiers & 1u) != 0 ? kFieldCount - 1 : 1)) % kFieldCount);
        return true;
    case KT_View_TextField::kKeyReturn:
        if (isMultiLineField(mFocus) && (modifiers & KT_View_TextField::kModControl) == 0
            && mFields[size_t(mFocus)] != nullptr)
            return mFields[size_t(mFocus)]->typeKey(keyCode, modifiers, text);
        return mViewMan->messageBoxes().answer(kConfirmCommand);
    case KT_View_TextField::kKeyEscape:
        return mViewMan->messageBoxes().answer(kAbortCommand);
    default:
        return mFields[size_t(mFocus)] != nullptr
            && mFields[size_t(mFocus)]->typeKey(keyCode, modifiers, text);
    }
}

void KT_View_SavePresetBox::onAbortButtonClicked()
{
    mClosed = true;
    KT_STD::debugPrint("Save Preset cancelled");
}

void KT_View_SavePresetBox::onConfirmButtonClicked()
{
    mClosed = true;
    Texts texts;
    for (int32_t i = 0; i < kFieldCount; ++i)
        texts[size_t(i)] = getText(i);
    const std::string& name = texts[kName];
    if (const char* why = whyNameRefused(name)) {
        const std::string shown = oneLine(saveCut(name, kSaveShownNameBytes));
        KT_STD::debugPrint("Save Preset: name '%s' refused: %s", shown.c_str(), why);
        mViewMan->messageBoxes().showModal(std::make_unique<SaveRefusalBox>(
            mViewMan, "The name '" + shown + "' can't be used: " + why + ".", mModule, texts));
        return;
    }
    const std::string author
        = saveCut(KT_ViewMan::sanitizeInputText(texts[kAuthor].c_str()), kFieldBytes[kAuthor]);
    const std::string& description = texts[kDescription];
    const std::string& usage = texts[kUsage];
    KT_STD::debugPrint("MetaA'%s'\n", author.c_str());
    KT_STD::debugPrint("MetaD'%s'\n", description.c_str());
    KT_STD::debugPrint("MetaU'%s'\n", usage.c_str());
    KT_View_Interface* vi = mViewMan->getViewInterface();
    const int32_t id = saveMetaIndex(vi);
    if (id >= 0) {
        saveWriteText(vi, id, author);
        saveWriteText(vi, id + 1, description);
        saveWriteText(vi, id + 2, usage);
    } else {
        KT_STD::debugPrint("Save Preset: no PCore:MetaA, the meta texts are not kept");
    }
    mViewMan->setAuthor(author.c_str());
    if (name.empty()) {
        KT_STD::debugPrint("Save Preset: no name, nothing saved");
        return;
    }
    if (vi == nullptr) {
        KT_STD::debugPrint("Save Preset: no view interface, '%s' not saved", name.c_str());
        return;
    }
    vi->getPresetHost()->savePreset(mModule.empty() ? kSaveDefaultModule : mModule, name);
}

// ---- the request --------------------------------------------------------------------------------

void KT_ViewMan::openSavePresetDialog(const char* module, const char* presetName, int32_t argument)
{
    KT_STD::debugPrint(
        "openSavePresetDialog %s (%d)", module != nullptr ? module : "", int(argument));
    KT_View_Interface* vi = mViewInterface;
    if (vi != nullptr && module != nullptr)
        vi->moduleSelected(module);
    // One dialog at a time: an open text input or save box goes first.
    if (mTextField != nullptr)
        cancelTextInput();
    if (auto* open = dynamic_cast<KT_View_SavePresetBox*>(mMessageBoxes->getCurrent()))
        if (!open->isClosed())
            mMessageBoxes->answer(KT_View_BaseModalMessageBox::kAbortCommand);

    KT_View_SavePresetBox::Texts texts;
    const std::string name = presetName != nullptr
        ? saveCut(presetName, KT_View_SavePresetBox::kOpeningNameBytes)
        : std::string();
    texts[KT_View_SavePresetBox::kName] = name.empty() ? "untitled" : name;
    const int32_t id = saveMetaIndex(vi);
    KT_STD::debugPrint("PCore:MetaA is id %d", int(id));
    std::string author = saveReadText(vi, id, 126);
    if (author.empty())
        author = saveCut(getAuthor(), 126);
    KT_STD::debugPrint("storedAuthor %s", author.c_str());
    texts[KT_View_SavePresetBox::kAuthor] = author;
    if (id >= 0) {
        texts[KT_View_SavePresetBox::kDescription]
            = saveReadText(vi, id + 1, KT_View_SavePresetBox::kFieldBytes[2]);
        texts[KT_View_SavePresetBox::kUsage]
            = saveReadText(vi, id + 2, KT_View_SavePresetBox::kFieldBytes[3]);
    }
    const std::string selected = vi != nullptr && !vi->getSelectedModuleName().empty()
        ? vi->getSelectedModuleName()
        : std::string(kSaveDefaultModule);
    mMessageBoxes->showModal(std::make_unique<KT_View_SavePresetBox>(this, selected, texts));
    // Shown now when no other box is up.
    mMessageBoxes->tick();
}

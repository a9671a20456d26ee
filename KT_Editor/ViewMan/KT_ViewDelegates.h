#pragma once
/**
 * What the owners of headers and state buttons (the preset browser's views) attach to them:
 * a map of user data by key, and the interfaces through which the controls hand on right
 * clicks, mouse events and a header's collapse. The controls never own what is attached.
 *
 * Thread contract: UI thread only.
 */
#include "KantilFrame/Base/KT_STD.h"

#include <any>
#include <cstdint>
#include <map>
#include <string>

class KT_ViewControl;
class KT_View_Header;
struct KT_Point;

/** Values of any type that an owner keeps on a control, by key name. */
class KT_UserDataMixIn {
public:
    template <typename T> void setUserData(const std::string& key, const T& value)
    {
        mUserData[key] = value;
    }
    bool hasUserData(const std::string& key) const { return mUserData.count(key) != 0; }
    void removeUserData(const std::string& key) { mUserData.erase(key); }
    /** The value kept under `key`; a missing key or another type fails an assertion. */
    template <typename T> T getUserData(const std::string& key) const
    {
        const auto found = mUserData.find(key);
        KT_ASSERT(found != mUserData.end(), "hasUserData(inKeyName)");
        KT_ASSERT(found->second.type() == typeid(T), "mUserData[inKeyName].type() == typeid(T)");
        return std::any_cast<T>(found->second);
    }

protected:
    ~KT_UserDataMixIn() = default;

private:
    std::map<std::string, std::any> mUserData;
};

/** Asked first on a right click of a header or state button. */
class KT_View_MenuDelegate {
public:
    /** Sets `handled` when it took the click; the answer is then the control's. */
    virtual bool controlMenu(
        KT_ViewControl& control, const KT_Point& point, uint32_t modifiers, bool& handled)
        = 0;

protected:
    ~KT_View_MenuDelegate() = default;
};

/** Receives the mouse events of a state button. */
class KT_View_MouseDelegate {
public:
    virtual bool controlMouseDown(
        KT_ViewControl& control, const KT_Point& point, uint32_t modifiers)
        = 0;
    virtual void controlMouseDrag(KT_ViewControl& control, const KT_Point& point) { }
    virtual void controlMouseUp(KT_ViewControl& control, const KT_Point& point) { }
    virtual void controlDoubleClick(
        KT_ViewControl& control, const KT_Point& point, uint32_t modifiers)
    {
    }

protected:
    ~KT_View_MouseDelegate() = default;
};

/** Told when a header opened or closed. */
class KT_EnflateListener {
public:
    virtual void headerCollapseChanged(KT_View_Header& header) = 0;

protected:
    ~KT_EnflateListener() = default;
};

#pragma once
/**
 * `SmartEnum`: a named value of an enumeration that knows every member of its enumeration.
 *
 * Each enumeration keeps one ordered member list; a value is added to it by its constructor.
 * Values are made once (static objects at library load, or a list built once on first use) and
 * never change or go away afterwards, so members can be compared by pointer.
 *
 * Thread contract: construction while the enumeration is being built (static initialisation or
 * a once-only build); every other operation on any thread.
 */
#include <string>
#include <vector>

class SmartEnum {
public:
    /** Appends this value to `members`, the member list of its enumeration. */
    SmartEnum(const char* name, std::vector<const SmartEnum*>& members)
        : mName(name != nullptr ? name : "")
        , mMembers(&members)
    {
        members.push_back(this);
    }
    SmartEnum(const SmartEnum&) = delete;
    SmartEnum& operator=(const SmartEnum&) = delete;
    virtual ~SmartEnum() = default;

    /** The member whose name equals `name` exactly (case-sensitive), or null. */
    virtual const SmartEnum* findMember(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        for (const SmartEnum* member : *mMembers)
            if (member->mName == name)
                return member;
        return nullptr;
    }

    /** The name (a copy). */
    std::string getName() const { return mName; }
    /** The name as stored, for callers that print it. */
    const char* getNameText() const { return mName.c_str(); }
    /** Every member of the enumeration, in the order they were made. */
    const std::vector<const SmartEnum*>& getMembers() const { return *mMembers; }

private:
    std::string mName;
    const std::vector<const SmartEnum*>* mMembers;
};

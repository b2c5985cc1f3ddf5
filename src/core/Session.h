#pragma once
#include "core/Rights.h"

#include <QString>

namespace ostrel {

// The signed-in user, fixed for the run.
struct Session {
    qint64 userKey = 0;            // usertable.rid
    QString storedName;            // usertable.用户 as stored
    QString enteredName;           // the name as typed at sign-in; written as 录入人员
    QString job;                   // 职务
    QString right;                 // 权限
    bool hideStartupNotes = false; // 提示

    bool passes(Gate gate) const { return gatePasses(gate, right); }
    bool isManager() const { return right == Right::Manage; }
};

} // namespace ostrel

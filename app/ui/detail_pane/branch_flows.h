// The Branches tab's flows: confirm deleting a branch, ask for a branch's
// new name, then call VeltrinState and say what happened in a snack bar
// (a refusal with a button copying its text). Started fire-and-forget from
// a slot; each stops quietly when `context` goes away while it waits.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <string>

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

QCoro::Task<> _deleteBranch(QWidget* context, VeltrinState& state, std::string repository,
                            std::string branch);
QCoro::Task<> _renameBranch(QWidget* context, VeltrinState& state, std::string repository,
                            std::string branch);

}  // namespace veltrin::ui

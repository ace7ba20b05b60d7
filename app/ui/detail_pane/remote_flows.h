// The Remotes tab's flows: fetch, pull and push with one credentials retry
// when the server wants a sign-in (a push forced only after confirming),
// and adding a remote through its dialog. Started fire-and-forget from a
// slot; each stops quietly when `context` goes away while it waits.
#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include <string>

namespace veltrin {
class VeltrinState;
}

namespace veltrin::ui {

QCoro::Task<> _fetch(QWidget* context, VeltrinState& state, std::string repository,
                     std::string remote);
QCoro::Task<> _pull(QWidget* context, VeltrinState& state, std::string repository,
                    std::string remote);
QCoro::Task<> _push(QWidget* context, VeltrinState& state, std::string repository,
                    std::string remote, bool force);
QCoro::Task<> _addRemote(QWidget* context, VeltrinState& state, std::string repository);

}  // namespace veltrin::ui

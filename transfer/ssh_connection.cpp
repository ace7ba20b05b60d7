/*
 * Runs the remote git service through a child ssh process and speaks pkt-lines over its standard
 * input and output. The process output is wrapped in a DeviceStream that reports its end once the
 * process is no longer running. A PacketReader over that stream serves receive and remaining.
 * Writes go straight to the process, while flush and close wait on process signals through WakeOn
 * anchored to a member QObject. Standard error is collected as it arrives and trimmed into
 * diagnostics.
 */
#include "transfer/ssh_connection.h"

#include "git/base/errors.h"
#include "git/base/text.h"
#include "git/protocol/server_text.h"
#include "transfer/wake_on.h"

namespace veltrin {

// Converts by explicit length, since a string_view need not end in a null.
static QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QStringList SshConnection::commandLine(const SshTarget& target, const TransferSettings& settings,
                                       std::string_view service) {
    // No shell runs the command, so splitCommand alone decides the words; the target's arguments
    // follow them.
    const auto words = splitCommand(settings.sshCommand);
    if (words.empty())
        throw ArgumentError("sshCommand", "is empty");
    QStringList line;
    for (const auto& word : words)
        line << qText(word);
    for (const auto& argument : target.sshArguments(service))
        line << qText(argument);
    return line;
}

// The lambdas capture the raw process pointer, and output_ and reader_ are built from process_, so
// process_ must stay declared before them.
SshConnection::SshConnection()
    : process_(std::make_unique<QProcess>()),
      output_(
          process_.get(), [p = process_.get()] { return p->state() == QProcess::NotRunning; },
          [p = process_.get()](WakeOn& wake) {
              // Either signal wakes a waiting reader, so a finished or failed process ends the
              // wait for output.
              wake.signal(p, &QProcess::finished).signal(p, &QProcess::errorOccurred);
          }),
      reader_(output_) {}

SshConnection::~SshConnection() {
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        // The wait is capped at one second so destruction does not block long on a process that
        // ignores the kill.
        process_->waitForFinished(1000);
    }
}

QCoro::Task<std::unique_ptr<SshConnection>> SshConnection::open(SshTarget target,
                                                                TransferSettings settings,
                                                                std::string service) {
    const QStringList line = commandLine(target, settings, service);
    // Built with new because the constructor is private and make_unique could not reach it.
    std::unique_ptr<SshConnection> connection(new SshConnection());
    QProcess& process = *connection->process_;
    auto environment = QProcessEnvironment::systemEnvironment();
    if (settings.protocolVersion == 2)
        environment.insert(QString::fromLatin1("GIT_PROTOCOL"), QString::fromLatin1("version=2"));
    process.setProcessEnvironment(environment);
    // Standard error is drained as it arrives, so diagnostics hold what the remote side printed
    // even when it exits early.
    QObject::connect(&process, &QProcess::readyReadStandardError, [c = connection.get()] {
        c->errorText_ += c->process_->readAllStandardError().toStdString();
    });
    process.start(line.front(), line.mid(1));
    // started and errorOccurred both end the Starting state, so one of them always wakes this
    // loop.
    while (process.state() == QProcess::Starting)
        co_await WakeOn(&connection->anchor_)
            .signal(&process, &QProcess::started)
            .signal(&process, &QProcess::errorOccurred);
    // Only a failure to start is raised here; later process errors are met by the reads and
    // writes.
    if (process.error() == QProcess::FailedToStart)
        throw StateError("could not start " + line.front().toStdString() + ": " +
                         process.errorString().toStdString());
    co_return connection;
}

void SshConnection::send(BytesView bytes) {
    process_->write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QCoro::Task<> SshConnection::flush() {
    // Stops waiting once the process no longer runs, since unwritten bytes could never drain then.
    while (process_->bytesToWrite() > 0 && process_->state() == QProcess::Running)
        co_await WakeOn(&anchor_)
            .signal(process_.get(), &QProcess::bytesWritten)
            .signal(process_.get(), &QProcess::finished)
            .signal(process_.get(), &QProcess::errorOccurred);
}

QCoro::Task<> SshConnection::close() {
    if (process_->state() == QProcess::Running) {
        // Closing standard input tells the remote service no more requests come; flush then waits
        // for the bytes still queued.
        process_->closeWriteChannel();
        co_await flush();
    }
    // Reading is cancelled before the process is killed.
    reader_.cancel();
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        while (process_->state() != QProcess::NotRunning)
            co_await WakeOn(&anchor_).signal(process_.get(), &QProcess::finished);
    }
}

std::string SshConnection::diagnostics() const {
    return printableServerLines(trim(errorText_));
}

}  // namespace veltrin

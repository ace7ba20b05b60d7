// SshConnection: git-upload-pack or git-receive-pack on another machine
// through the ssh program, started directly (no shell) with GIT_PROTOCOL
// in its environment when version 2 is wanted.
#pragma once

#include <QProcess>

#include "git/remote/ssh_target.h"
#include "transfer/device_stream.h"
#include "transfer/packet_connection.h"
#include "transfer/packet_reader.h"

namespace veltrin {

class SshConnection : public PacketConnection {
public:
    // Starts `settings.sshCommand` (split with splitCommand) running
    // `service` for `target`. ArgumentError on "sshCommand" ("is empty")
    // for an empty command line; StateError "could not start <program>:
    // <reason>" when it cannot run.
    static QCoro::Task<std::unique_ptr<SshConnection>> open(SshTarget target,
                                                            TransferSettings settings,
                                                            std::string service);
    ~SshConnection() override;

    QCoro::Task<std::optional<PktLine>> receive() override { return reader_.next(); }
    void send(BytesView bytes) override;
    QCoro::Task<> flush() override;
    std::unique_ptr<ByteStream> remaining() override { return reader_.rest(); }
    QCoro::Task<> close() override;
    std::string diagnostics() const override;

    // The program and arguments this connection runs for `target`.
    static QStringList commandLine(const SshTarget& target, const TransferSettings& settings,
                                   std::string_view service);

private:
    SshConnection();

    std::unique_ptr<QProcess> process_;
    DeviceStream output_;
    PacketReader reader_;
    QObject anchor_;
    Bytes errorText_;
};

}  // namespace veltrin

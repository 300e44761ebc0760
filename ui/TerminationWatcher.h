#pragma once

#include <QObject>

class QSocketNotifier;

/// Turns SIGINT, SIGTERM and SIGHUP into a Qt signal delivered by the event loop, so that the
/// program can end as if closed: the signal handler itself only writes to a pipe.
class TerminationWatcher : public QObject {
    Q_OBJECT
  public:
    explicit TerminationWatcher(QObject* parent = nullptr);
    ~TerminationWatcher() override;

    /// The last signal received, or 0.
    int lastSignal() const { return lastSignal_; }

  signals:
    void terminationRequested(int signal);

  private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
    int lastSignal_ = 0;
};

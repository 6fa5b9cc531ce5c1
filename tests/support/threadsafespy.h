#pragma once

#include <QList>
#include <QObject>
#include <QVariant>
#include <QtTest>

#include <type_traits>

// A signal spy for signals emitted on other threads. QSignalSpy appends on the emitting thread:
// fed by two threads at once its list breaks, and read by the test while another thread appends
// it is a race. This one records on the thread it lives on (the test's), where signals from
// other threads arrive queued; a signal emitted on its own thread is recorded at once, as by
// QSignalSpy. So the test lets events run before it looks (QTRY_*, qWaitFor, wait). The
// arguments must be declared metatypes; the spy registers them.
namespace TestSupport {

class ThreadSafeSpy : public QObject, public QList<QList<QVariant>>
{
    Q_OBJECT

public:
    template <typename Sender, typename Object, typename... Arguments>
    ThreadSafeSpy(const Sender *sender, void (Object::*signal)(Arguments...))
    {
        // Queued arguments travel by their registered names.
        (qRegisterMetaType<std::decay_t<Arguments>>(), ...);
        QObject::connect(sender, signal, this, [this](const std::decay_t<Arguments> &...arguments) {
            append(QList<QVariant>{QVariant::fromValue(arguments)...});
        });
    }

    // True once a signal more has been recorded, within the time.
    bool wait(int timeoutMs = 5000)
    {
        const int before = count();
        return QTest::qWaitFor([&] { return count() > before; }, timeoutMs);
    }
};

} // namespace TestSupport

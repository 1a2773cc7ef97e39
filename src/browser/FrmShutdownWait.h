#pragma once

#include <QDialog>

#include <functional>

class QLabel;

// The window shown while the driver shuts down: always on top, no close button, an activity
// indicator beside "Finalizando todas as threads com segurança". It closes only when CanClose
// says so (the driver's status has reached Zapto_Destroy).
class TFrmShutdownWait final : public QDialog
{
    Q_OBJECT

public:
    explicit TFrmShutdownWait(std::function<bool()> PCanClose, QWidget *parent = nullptr);
    ~TFrmShutdownWait() override;

    QLabel *Label() const { return FLabel; }
    // Escape does not close it early either.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::function<bool()> FCanClose;
    QLabel *FLabel = nullptr;
};

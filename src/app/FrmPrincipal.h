#pragma once

#include <QMainWindow>

class QPlainTextEdit;

// The operator's main window: service control and the interaction log.
class TfrmPrincipal final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmPrincipal)

public:
    explicit TfrmPrincipal(QWidget *parent = nullptr);

    void AdicionarLog(const QString &linha);

private:
    QPlainTextEdit *FLog = nullptr;
};

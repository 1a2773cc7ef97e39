#include "FrmPrincipal.h"

#include <QPlainTextEdit>
#include <QStatusBar>

TfrmPrincipal::TfrmPrincipal(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Pakumo - Zelmi %1").arg(QStringLiteral(PAKUMO_VERSION_TEXT)));
    FLog = new QPlainTextEdit(this);
    FLog->setReadOnly(true);
    FLog->setMaximumBlockCount(10000);
    setCentralWidget(FLog);
    statusBar()->showMessage(tr("Serviço parado"));
    resize(900, 600);
}

void TfrmPrincipal::AdicionarLog(const QString &linha)
{
    FLog->appendPlainText(linha);
}

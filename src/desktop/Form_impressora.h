#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// Printer of the "Outras 4" counter slot and its type, kept in ERP.INI (IMPRESSORAS/OUTRAS4, TIPO4).
// Modal; "Ok" stores both values. However it closes, OnAtualizarImpressora receives the texts shown,
// so the caller's copy of the two settings follows the window.
class TForm_impressora final : public QDialog
{
    Q_OBJECT

public:
    explicit TForm_impressora(const QString &iniFileName, QWidget *parent = nullptr);

    // Printer name and type as the window shows them when it closes.
    std::function<void(const QString &impressora4, const QString &tipoimpressora4)> OnAtualizarImpressora;

    QLabel *Label16;
    QLineEdit *Edit4;
    QLabel *Label17;
    QLineEdit *tipo4;
    QLabel *Label18;
    QPushButton *Button1;

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Button1Click();

    QString FIniFileName;
};

#pragma once

#include <QByteArray>
#include <QString>

// Picture types that an attachment is sent as (the rest go as "application").
enum TSendFile_Image : int
{
    Tsf_Jpg,
    Tsf_Jpeg,
    Tsf_Tif,
    Tsf_Ico,
    Tsf_Bmp,
    Tsf_Png,
    Tsf_Raw
};

// The data-address prefix for a file: "data:image/" + ext + ";base64," when the lower-case
// extension (at most 50 characters) occurs within one of the picture type names (so "jp" and "pg"
// count, "tiff" and "gif" do not), else "data:application/" + ext + ";base64,". No extension gives
// the application prefix with an empty ext.
QString StrExtFile_Base64Type(const QString &FileName);

// Standard padded Base64 broken into lines of 76 characters separated by CR LF.
QString Base64Lines(const QByteArray &PBytes);

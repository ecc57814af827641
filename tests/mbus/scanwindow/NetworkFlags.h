#pragma once
// The enable flags of a network file as Save Conf. writes it, one meter a
// word: "Enable_Node:" then every variable's Enable ("1:101 0:11").
#include "platform/xml/XmlDoc.h"

#include <QStringList>

inline QString Network_Enables(const QByteArray& file)
{
    XmlDocument doc;
    doc.LoadFromBytes(file);
    QStringList r;
    for (const XmlNode& n : doc.DocumentElement().ChildElements()) {
        QString m = n.Attribute(QStringLiteral("Enable_Node")).ToString() + ":";
        for (const XmlNode& v : n.ChildElements())
            if (v.NodeName() == QStringLiteral("Variabile"))
                m += v.Attribute(QStringLiteral("Enable")).ToString();
        r << m;
    }
    return r.join(' ');
}

#pragma once
// An XML file as Python's own parser (xml.etree, not Qt's reader) reads it:
// a tree of elements with their attributes and text, for tests that check a
// file the program under test wrote with Qt.

#include "support/cli_json_lines.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>

namespace zel::test {

struct XmlElement {
  QString tag;
  QMap<QString, QString> attributes;
  QString text;  // before the first child
  QList<XmlElement> children;

  QList<XmlElement> All(const QString& childTag) const {
    QList<XmlElement> found;
    for (const XmlElement& child : children) {
      if (child.tag == childTag) found << child;
    }
    return found;
  }
  // The first child of that tag; an empty element (no tag) when there is none.
  XmlElement First(const QString& childTag) const {
    const QList<XmlElement> found = All(childTag);
    return found.isEmpty() ? XmlElement() : found.first();
  }
  QStringList ChildTags() const {
    QStringList tags;
    for (const XmlElement& child : children) tags << child.tag;
    return tags;
  }

  static XmlElement FromJson(const QJsonObject& object) {
    XmlElement element;
    element.tag = object.value(QStringLiteral("tag")).toString();
    element.text = object.value(QStringLiteral("text")).toString();
    const QJsonObject attributes = object.value(QStringLiteral("attrib")).toObject();
    for (auto it = attributes.begin(); it != attributes.end(); ++it)
      element.attributes[it.key()] = it.value().toString();
    for (const QJsonValue child : object.value(QStringLiteral("children")).toArray()) {
      element.children << FromJson(child.toObject());
    }
    return element;
  }
};

// The file's root element; `error` says why there is none (not well-formed).
inline XmlElement ReadXml(const QString& path, QString* error) {
  QProcess parser;
  parser.start(QString::fromLatin1(kDebianPython),
               {qEnvironmentVariable("ZEL_SOURCE_DIR") +
                    QStringLiteral("/tests/support/xml_tree.py"),
                path});
  if (!parser.waitForFinished(30000) || parser.exitCode() != 0) {
    *error = QStringLiteral("not parsed: ") + QString::fromUtf8(parser.readAllStandardError());
    return {};
  }
  return XmlElement::FromJson(QJsonDocument::fromJson(parser.readAllStandardOutput()).object());
}

}  // namespace zel::test

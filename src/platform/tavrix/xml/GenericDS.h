#pragma once
// velui::GenericDS: a small XML tree for settings files.
//
// A GenericDS loaded from a file or a text stands for the document and its root
// element; GetChild gives the child elements, each a GenericDS owned by the tree.
// Everything the document holds (elements, attributes, text, CDATA, comments,
// processing instructions, the DOCTYPE) is kept, so a file written back keeps the
// content the program does not know. Whitespace between elements is not kept;
// toString and SaveXML indent the output instead.

#include <QString>
#include <QXmlStreamAttributes>

#include <memory>
#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;

namespace velui {

class GenericDS
{
public:
    GenericDS();
    explicit GenericDS(const QString &elementName);
    ~GenericDS();
    GenericDS(const GenericDS &other);
    GenericDS &operator=(const GenericDS &other);

    // Reads a whole document; false (and the tree left empty) when the file cannot
    // be read or is not well-formed XML with a root element.
    bool loadXML(const QString &path);
    bool loadXmlString(const QString &text);
    // Writes the document through a temporary file that replaces path only when
    // complete; false on any failure, and the old file stays as it was.
    bool SaveXML(const QString &path) const;
    // The document text; indent > 0 indents nested elements by that many levels
    // of four blanks, 0 writes everything on one line.
    QString toString(int indent = 1) const;

    // True when the node holds an element (a loaded document or a child).
    bool isValid() const { return !m_name.isEmpty(); }

    QString GetName() const { return m_name; }
    void SetName(const QString &name) { m_name = name; }

    // The element's own text (its direct text and CDATA, joined).
    QString GetValue() const;
    // Replaces the element's own text. False, and nothing changed, when the text
    // holds characters XML cannot carry or the node is not an element.
    bool SetValue(const QString &value);

    QString GetAttribute(const QString &name) const;
    void SetAttribute(const QString &name, const QString &value);

    int GetChildrenCount() const;
    // The index-th child element, null when out of range.
    GenericDS *GetChild(int index);
    const GenericDS *GetChild(int index) const;
    // The first child element with the given name, null when none.
    GenericDS *FindChild(const QString &name);
    // Appends a new child element and returns it.
    GenericDS *AddChild(const QString &name);

    void clear();

private:
    enum class ItemKind { Element, Text, CData, Comment, Instruction, EntityReference, Dtd };
    struct Item
    {
        ItemKind kind = ItemKind::Text;
        QString text;  // text, comment, DTD, entity name, instruction target
        QString data;  // instruction data
        std::unique_ptr<GenericDS> element;
    };
    struct Document
    {
        bool hasDeclaration = false;
        QString version;
        bool standalone = false;
        std::vector<Item> prolog;  // before the root element
        std::vector<Item> epilog;  // after it
    };

    bool parse(QXmlStreamReader &reader);
    bool readElement(QXmlStreamReader &reader);
    void write(QXmlStreamWriter &writer) const;
    static void writeItem(QXmlStreamWriter &writer, const Item &item);
    static Item copyItem(const Item &item);

    QString m_name;
    QXmlStreamAttributes m_attributes;
    std::vector<Item> m_content;
    std::unique_ptr<Document> m_document;  // set on the top node of a loaded document
};

} // namespace velui

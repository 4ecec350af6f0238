/*
 * Holds an XML element as a tree that can be read, edited and written back. Each node keeps its
 * name, its attributes and an ordered list of content items, where child elements stand among
 * text, CDATA, comments, instructions and entity references. The node that was loaded also keeps a
 * document part with the declaration and whatever stood before and after the root. Loading runs
 * through parse, which hands the root to the recursive readElement; writing mirrors it, with write
 * and writeItem calling each other down the tree. Nodes own their children, so copies are deep and
 * child pointers last only as long as the parent keeps the item.
 */
#include "GenericDS.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace velui {

namespace {

// Characters an XML 1.0 document can carry.
bool isXmlText(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // A character beyond 0xFFFF takes two units, a high surrogate and then a low one. The pair
        // is accepted together and its second half skipped; otherwise the next round would reject
        // that half as a lone low surrogate.
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
            continue;
        }
        if (c.isLowSurrogate())
            return false;
        // Of the control characters below 0x20, only tab, line feed and carriage return pass.
        if (u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D)
            return false;
        if (u == 0xFFFE || u == 0xFFFF)
            return false;
    }
    return true;
}

// Counts just the four whitespace characters of XML, so a no-break space is content. Empty text is
// blank.
bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

} // namespace

GenericDS::GenericDS() = default;

GenericDS::GenericDS(const QString &elementName)
    : m_name(elementName)
{
}

GenericDS::~GenericDS() = default;

GenericDS::GenericDS(const GenericDS &other)
{
    *this = other;
}

GenericDS &GenericDS::operator=(const GenericDS &other)
{
    // Without this check, clearing m_content below would destroy the very items to be copied.
    if (this == &other)
        return *this;
    m_name = other.m_name;
    m_attributes = other.m_attributes;
    m_content.clear();
    for (const Item &item : other.m_content)
        m_content.push_back(copyItem(item));
    // The copy has a document part exactly when the source has one; an old one must not outlive
    // the assignment.
    m_document.reset();
    if (other.m_document) {
        m_document.reset(new Document);
        m_document->hasDeclaration = other.m_document->hasDeclaration;
        m_document->version = other.m_document->version;
        m_document->standalone = other.m_document->standalone;
        for (const Item &item : other.m_document->prolog)
            m_document->prolog.push_back(copyItem(item));
        for (const Item &item : other.m_document->epilog)
            m_document->epilog.push_back(copyItem(item));
    }
    return *this;
}

// Items own their element through a unique pointer, so they are copied by hand. The copy
// constructor of the child calls the assignment operator, which comes back here for the next
// level, until the whole subtree is duplicated.
GenericDS::Item GenericDS::copyItem(const Item &item)
{
    Item copy;
    copy.kind = item.kind;
    copy.text = item.text;
    copy.data = item.data;
    if (item.element)
        copy.element.reset(new GenericDS(*item.element));
    return copy;
}

void GenericDS::clear()
{
    m_name.clear();
    m_attributes.clear();
    m_content.clear();
    m_document.reset();
}

bool GenericDS::loadXML(const QString &path)
{
    // Cleared before the file is opened, so a failed load leaves an empty node and never the
    // previous content.
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    return parse(reader);
}

bool GenericDS::loadXmlString(const QString &text)
{
    clear();
    QXmlStreamReader reader(text);
    return parse(reader);
}

bool GenericDS::parse(QXmlStreamReader &reader)
{
    // Prefixes then stay part of the names and xmlns declarations stay ordinary attributes, so
    // both are written back as they were read.
    reader.setNamespaceProcessing(false);
    // Kept apart until the whole input has been read; only a successful parse gives the node a
    // document part.
    std::unique_ptr<Document> doc(new Document);
    bool rootSeen = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The same kinds of item can stand on both sides of the root: in <!--a--><r/><!--b--> the
        // first comment goes to the prolog, the second to the epilog.
        std::vector<Item> &items = rootSeen ? doc->epilog : doc->prolog;
        Item item;
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // An empty version is taken as no XML declaration, and write then adds none.
            doc->hasDeclaration = !reader.documentVersion().isEmpty();
            doc->version = reader.documentVersion().toString();
            doc->standalone = reader.isStandaloneDocument();
            break;
        case QXmlStreamReader::DTD:
            item.kind = ItemKind::Dtd;
            item.text = reader.text().toString();
            items.push_back(std::move(item));
            break;
        case QXmlStreamReader::Comment:
            item.kind = ItemKind::Comment;
            item.text = reader.text().toString();
            items.push_back(std::move(item));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            item.kind = ItemKind::Instruction;
            item.text = reader.processingInstructionTarget().toString();
            item.data = reader.processingInstructionData().toString();
            items.push_back(std::move(item));
            break;
        case QXmlStreamReader::StartElement:
            // readElement consumes everything up to the root's end tag, so this loop sees only
            // what lies outside the root. The root is read straight into this node, which is why
            // each failure has to clear it.
            if (rootSeen || !readElement(reader)) {
                clear();
                return false;
            }
            rootSeen = true;
            break;
        default:
            break;
        }
    }
    // An error after a complete root, such as stray text behind it, still rejects the whole
    // document.
    if (reader.hasError() || !rootSeen) {
        clear();
        return false;
    }
    m_document = std::move(doc);
    return true;
}

// Reads the element the reader stands on (a StartElement) into this node.
bool GenericDS::readElement(QXmlStreamReader &reader)
{
    m_name = reader.qualifiedName().toString();
    m_attributes = reader.attributes();
    bool hasElements = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        Item item;
        switch (token) {
        case QXmlStreamReader::StartElement: {
            std::unique_ptr<GenericDS> child(new GenericDS);
            if (!child->readElement(reader))
                return false;
            item.kind = ItemKind::Element;
            item.element = std::move(child);
            m_content.push_back(std::move(item));
            hasElements = true;
            break;
        }
        case QXmlStreamReader::EndElement:
            // Blank text is dropped only beside child elements: <a> </a> keeps its single space,
            // while an <a> with <b/> on a line of its own keeps just the child. Blank CDATA is
            // kept too. This waits for the end tag because a child may come after the whitespace.
            if (hasElements) {
                // Layout whitespace between child elements is not content.
                std::vector<Item> kept;
                for (Item &i : m_content)
                    if (!(i.kind == ItemKind::Text && isBlank(i.text)))
                        kept.push_back(std::move(i));
                m_content.swap(kept);
            }
            return true;
        case QXmlStreamReader::Characters:
            item.kind = reader.isCDATA() ? ItemKind::CData : ItemKind::Text;
            item.text = reader.text().toString();
            // The reader may deliver one stretch of text in several pieces. Joining them keeps it
            // a single item, so the blank test above judges the stretch as a whole. CDATA sections
            // stay separate items.
            if (item.kind == ItemKind::Text && !m_content.empty() &&
                m_content.back().kind == ItemKind::Text)
                m_content.back().text += item.text;
            else
                m_content.push_back(std::move(item));
            break;
        case QXmlStreamReader::Comment:
            item.kind = ItemKind::Comment;
            item.text = reader.text().toString();
            m_content.push_back(std::move(item));
            break;
        case QXmlStreamReader::ProcessingInstruction:
            item.kind = ItemKind::Instruction;
            item.text = reader.processingInstructionTarget().toString();
            item.data = reader.processingInstructionData().toString();
            m_content.push_back(std::move(item));
            break;
        case QXmlStreamReader::EntityReference:
            item.kind = ItemKind::EntityReference;
            item.text = reader.name().toString();
            m_content.push_back(std::move(item));
            break;
        default:
            break;
        }
    }
    // Reached when the input ends or breaks before the end tag; the false passes up through the
    // callers to parse, which clears the tree.
    return false;
}

void GenericDS::writeItem(QXmlStreamWriter &writer, const Item &item)
{
    switch (item.kind) {
    case ItemKind::Element:
        item.element->write(writer);
        break;
    case ItemKind::Text:
        writer.writeCharacters(item.text);
        break;
    case ItemKind::CData:
        writer.writeCDATA(item.text);
        break;
    case ItemKind::Comment:
        writer.writeComment(item.text);
        break;
    case ItemKind::Instruction:
        writer.writeProcessingInstruction(item.text, item.data);
        break;
    case ItemKind::EntityReference:
        writer.writeEntityReference(item.text);
        break;
    case ItemKind::Dtd:
        writer.writeDTD(item.text);
        break;
    }
}

void GenericDS::write(QXmlStreamWriter &writer) const
{
    // Only a node filled by parse, or a copy of one, has this part. Other nodes are written as a
    // bare element.
    if (m_document) {
        if (m_document->hasDeclaration)
        {
            const QString version =
                m_document->version.isEmpty() ? QStringLiteral("1.0") : m_document->version;
            // The second argument makes the writer add a standalone attribute. Leaving it out
            // omits the attribute, so a document that is not standalone gets none rather than
            // "no".
            if (m_document->standalone)
                writer.writeStartDocument(version, true);
            else
                writer.writeStartDocument(version);
        }
        for (const Item &item : m_document->prolog)
            writeItem(writer, item);
    }
    if (!m_name.isEmpty()) {
        writer.writeStartElement(m_name);
        for (const QXmlStreamAttribute &a : m_attributes)
            writer.writeAttribute(a.qualifiedName().toString(), a.value().toString());
        // An element with text of its own is written as it stands: indenting it
        // would change its text.
        bool hasText = false;
        for (const Item &item : m_content)
            hasText = hasText || item.kind == ItemKind::Text || item.kind == ItemKind::CData;
        // Formatting goes off for the element and everything inside it, so <p>see <b>x</b></p>
        // stays on one line. The old setting returns only after the end tag, which would otherwise
        // be indented too. Inside such an element the saved setting is already off, so a child
        // does not turn it on again.
        const bool formatting = writer.autoFormatting();
        if (hasText)
            writer.setAutoFormatting(false);
        for (const Item &item : m_content)
            writeItem(writer, item);
        writer.writeEndElement();
        writer.setAutoFormatting(formatting);
    }
    if (m_document) {
        for (const Item &item : m_document->epilog)
            writeItem(writer, item);
        writer.writeEndDocument();
    }
}

// An indent of 1 means 4 spaces a level and 2 means 8; zero or less adds no line breaks or
// indentation.
QString GenericDS::toString(int indent) const
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(indent > 0);
    writer.setAutoFormattingIndent(indent > 0 ? 4 * indent : 0);
    write(writer);
    return text;
}

bool GenericDS::SaveXML(const QString &path) const
{
    if (m_name.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the target only in commit, so a failed
    // save leaves the existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter writer(&file);
    // Set before anything is written, since the declaration names the encoding.
    writer.setCodec("UTF-8");
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(4);
    write(writer);
    if (writer.hasError()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Joins the element's own text and CDATA in order and leaves out that of its children:
// <a>1<b>2</b>3</a> gives "13".
QString GenericDS::GetValue() const
{
    QString value;
    for (const Item &item : m_content)
        if (item.kind == ItemKind::Text || item.kind == ItemKind::CData)
            value += item.text;
    return value;
}

// Replaces all text and CDATA of the element by one text item, leaving children, comments and the
// rest in order. A refused value, or a node without a name, returns false before anything has
// changed.
bool GenericDS::SetValue(const QString &value)
{
    if (m_name.isEmpty() || !isXmlText(value))
        return false;
    std::vector<Item> kept;
    // Stands for "no text met yet"; otherwise the index in kept where the first text stood. For
    // text, child, text it is 0, so the new text goes before the child.
    std::size_t at = std::size_t(-1);
    for (Item &item : m_content) {
        if (item.kind == ItemKind::Text || item.kind == ItemKind::CData) {
            if (at == std::size_t(-1))
                at = kept.size();
            continue;
        }
        kept.push_back(std::move(item));
    }
    Item text;
    text.kind = ItemKind::Text;
    text.text = value;
    // An empty value only removes the old text. Where there was none before, a new text goes to
    // the end.
    if (!value.isEmpty()) {
        if (at == std::size_t(-1))
            kept.push_back(std::move(text));
        else
            kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(at), std::move(text));
    }
    m_content.swap(kept);
    return true;
}

QString GenericDS::GetAttribute(const QString &name) const
{
    // Compares the full name as written, so "x:id" is not found under "id". An absent attribute
    // gives an empty string, as an attribute with an empty value does.
    for (const QXmlStreamAttribute &a : m_attributes)
        if (a.qualifiedName() == name)
            return a.value().toString();
    return QString();
}

void GenericDS::SetAttribute(const QString &name, const QString &value)
{
    for (int i = 0; i < m_attributes.size(); ++i) {
        if (m_attributes.at(i).qualifiedName() == name) {
            // Replacing in place keeps the attribute's position, and the search keeps the name
            // from appearing twice.
            m_attributes.replace(i, QXmlStreamAttribute(name, value));
            return;
        }
    }
    m_attributes.append(name, value);
}

int GenericDS::GetChildrenCount() const
{
    int n = 0;
    for (const Item &item : m_content)
        if (item.kind == ItemKind::Element)
            ++n;
    return n;
}

// Indexes count elements only, matching GetChildrenCount. In text, b, comment, c the index 1
// passes b, drops to 0 and returns c. A negative index or one past the last child gives null. Each
// call scans from the start.
const GenericDS *GenericDS::GetChild(int index) const
{
    if (index < 0)
        return nullptr;
    for (const Item &item : m_content) {
        if (item.kind != ItemKind::Element)
            continue;
        if (index == 0)
            return item.element.get();
        --index;
    }
    return nullptr;
}

GenericDS *GenericDS::GetChild(int index)
{
    // The cast is sound because this node is itself not const here; it lets both forms share one
    // search.
    return const_cast<GenericDS *>(static_cast<const GenericDS *>(this)->GetChild(index));
}

// Looks at direct children only and returns the first with exactly this name, or null.
GenericDS *GenericDS::FindChild(const QString &name)
{
    for (Item &item : m_content)
        if (item.kind == ItemKind::Element && item.element->m_name == name)
            return item.element.get();
    return nullptr;
}

GenericDS *GenericDS::AddChild(const QString &name)
{
    Item item;
    item.kind = ItemKind::Element;
    item.element.reset(new GenericDS(name));
    // Taken before the item is moved into the list. The element itself lives on the heap, so the
    // pointer stays valid when the list grows or SetValue rebuilds it, and ends when this node is
    // cleared, reloaded, assigned to or destroyed.
    GenericDS *child = item.element.get();
    m_content.push_back(std::move(item));
    return child;
}

} // namespace velui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "character/engine/ArtValidator.h"

#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "base/PlatformError.h"

namespace vellori {

namespace {

// Judges character art in two passes. The first streams through the XML without building a tree,
// stops at the first forbidden thing and collects the ids found directly under the root; the
// second checks those ids against the required ones and lets Qt Svg try the document. The first
// fault found is thrown as a PlatformError, so a normal return means that every check passed.
constexpr int maxElements = 20000;
constexpr int maxDepth = 32;

// Drawing elements only: nothing that loads files, runs code or references other nodes
// in ways that can recurse.
const QSet<QString>& allowedElements()
{
    static const QSet<QString> names{
        "svg", "g", "path", "circle", "ellipse", "rect", "line", "polyline", "polygon",
        "defs", "linearGradient", "radialGradient", "stop", "title", "desc"};
    return names;
}

[[noreturn]] void fail(const QString& fault)
{
    throw PlatformError(fault.toStdString());
}

// Returns the ids of the root's direct children: the parts that can be posed.
QSet<QString> scanTopLevelIds(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    QSet<QString> topLevel;
    int depth = 0;
    int elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QString name = reader.name().toString();
            // Counted before the comparison, so element 20000 still passes and the next one fails.
            // The depth check below works the same way: level 32 passes, level 33 does not.
            if (++elements > maxElements)
                fail(QStringLiteral("the art has more than %1 elements").arg(maxElements));
            if (++depth > maxDepth)
                fail(QStringLiteral("the art is nested deeper than %1 levels").arg(maxDepth));
            if (depth == 1 && name != QLatin1String("svg"))
                fail(QStringLiteral("the art is not an SVG document"));
            if (!allowedElements().contains(name))
                fail(QStringLiteral("the art uses the element <%1>, which is not allowed").arg(name));
            for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                // name() leaves out the namespace prefix, so xlink:href is caught as well as plain
                // href.
                if (attribute.name() == QLatin1String("href"))
                    fail(QStringLiteral("the art refers to another resource (href)"));
            }
            // The root is at depth 1, so its direct children are at depth 2. In <svg><g
            // id="head"><path id="nose"/></g></svg> only "head" is collected; "nose" is at depth 3
            // and could not satisfy a required id.
            if (depth == 2 && reader.attributes().hasAttribute(QStringLiteral("id")))
                topLevel.insert(reader.attributes().value(QStringLiteral("id")).toString());
            break;
        }
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // fail() never returns, so these cases cannot run on into the ignored tokens below.
            fail(QStringLiteral("the art declares a document type or entities"));
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
        case QXmlStreamReader::StartDocument:
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        }
    }
    // A parse error also makes atEnd() true and ends the loop, so it has to be told apart from a
    // proper end here.
    if (reader.hasError()) {
        fail(QStringLiteral("the art is not well-formed XML (line %1: %2)")
                 .arg(reader.lineNumber())
                 .arg(reader.errorString()));
    }
    if (elements == 0)
        fail(QStringLiteral("the art is empty"));
    return topLevel;
}

} // namespace

void ArtValidator::validate(const QByteArray& svg, const QStringList& requiredIds)
{
    const QSet<QString> topLevel = scanTopLevelIds(svg);
    for (const QString& id : requiredIds) {
        if (!topLevel.contains(id))
            fail(QStringLiteral("the art has no top-level element with id '%1'").arg(id));
    }
    // Built only after the scan and the id check, so art refused by either is not handed to the
    // renderer.
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        fail(QStringLiteral("the art cannot be read as SVG"));
}

} // namespace vellori

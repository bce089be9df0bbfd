/*
 * Builds small CXmlElement trees by hand and checks how the class treats types, attributes, text,
 * names, ownership and copies. Most nodes hang under the root of a CXmlDocument, which supplies
 * the entity table, the path separator and the place where a refusal leaves its message; nodes
 * without a document show the fallbacks. The raw pointers point into trees that own the nodes, so
 * one is good only while its node stays in a tree or in the unique_ptr that RemoveChild hands out.
 * Out parameters often hold a marker first, so that a call that leaves them alone shows.
 */
#include "backgrounds/webmap/xml/XmlDocument.h"
#include "backgrounds/webmap/xml/XmlElement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

// The parent owns the new node; the pointer is only for use while the parent keeps it and must not
// be deleted.
CXmlElement* AddElement(CXmlElement& parent, const char* tag)
{
    CXmlElement* node = CreateElement(parent, CXmlElement::kElement);
    node->SetTag(tag);
    return node;
}

// Reads back the message the document has stored. The result and the other out parameters are
// dropped because the callers compare only the text.
std::string ErrorMessage(const CXmlDocument& document)
{
    std::string tag;
    CXmlParsePoint beginning;
    CXmlParsePoint point;
    std::string message;
    static_cast<void>(document.GetParsingErrorInformation(tag, beginning, point, &message));
    return message;
}

}  // namespace

TEST(XmlElement, NewNodeAndTypes)
{
    CXmlElement node;
    EXPECT_EQ(node.GetType(), 0);
    EXPECT_EQ(node.GetDocument(), nullptr);
    EXPECT_EQ(node.GetParent(), nullptr);
    EXPECT_EQ(node.GetBeginning(), CXmlParsePoint{});
    EXPECT_FALSE(node.IsComplete() || node.IsAllWhiteSpace() || node.IsEmptyElement()
                 || node.GetAbortParsing());
    // A type outside the known range is stored as 0, not ignored: 7 comes right after a stored 6
    // and must not leave the 6 standing.
    for (const auto& [given, stored] : {std::pair{6, 6}, {7, 0}, {-1, 0}, {1, 1}}) {
        node.SetType(given);
        EXPECT_EQ(node.GetType(), stored) << given;
    }
    CXmlDocument document;
    CXmlElement* root = document.GetRootElement();
    ASSERT_NE(root, nullptr);
    // The root stands for the XML declaration, which is why it is a processing instruction and not
    // the top element of the document.
    EXPECT_EQ(root->GetType(), CXmlElement::kProcessingInstruction);
    EXPECT_EQ(root->GetDocument(), &document);
    // CreateElement falls back to type 0 in the same way as SetType, and links the node to its
    // parent and document at once.
    CXmlElement* child = CreateElement(*root, 99);
    EXPECT_EQ(child->GetType(), 0);
    EXPECT_EQ(child->GetDocument(), &document);
    EXPECT_EQ(child->GetParent(), root);
}

TEST(XmlElement, AddAttributeNormalisesAndRefusesWithTheRuleMessages)
{
    CXmlDocument document;
    CXmlElement* node = AddElement(*document.GetRootElement(), "n");
    // "\r\n" counts as one line end and becomes one space, so the six characters shrink to five.
    EXPECT_TRUE(node->AddAttribute("v", "a\r\nb\tc"));
    EXPECT_EQ(node->GetAttributeByName("v")->GetValue(), "a b c");
    // The five spaces come from \r, \r\n, \n, \t and \r, in that order: a \r pairs only with a \n
    // directly behind it.
    EXPECT_TRUE(node->AddAttribute("w", "\r\r\n\n\t\rx"));
    EXPECT_EQ(node->GetAttributeByName("w")->GetValue(), "     x");

    // A repeated name is refused and not overwritten; v and w remain, and the message goes to the
    // document the node belongs to.
    EXPECT_FALSE(node->AddAttribute("v", "other"));
    EXPECT_EQ(ErrorMessage(document),
              "Attributes must be unique (Rule 40). An attribute named \"v\" was repeated.");
    EXPECT_EQ(node->GetNumberOfAttributes(), 2u);

    // A second document keeps this message apart from the one the first document already holds.
    CXmlDocument second;
    CXmlElement* other = AddElement(*second.GetRootElement(), "n");
    EXPECT_FALSE(other->AddAttribute("lt", "a<b"));
    EXPECT_EQ(ErrorMessage(second), "Attribute values cannot contain a '<' (Rule 41). Offending "
                                    "attribute is named named \"lt\"");
    EXPECT_EQ(other->GetNumberOfAttributes(), 0u);

    // Without a document the refusal is silent.
    CXmlElement alone;
    EXPECT_TRUE(alone.AddAttribute("a", "1"));
    EXPECT_FALSE(alone.AddAttribute("a", "2"));
}

TEST(XmlElement, AttributeLookupRemovalAndResolvedValues)
{
    CXmlDocument document;
    CXmlElement* node = AddElement(*document.GetRootElement(), "n");
    // Values are stored with their references as written; GetAttributeValue resolves them on
    // reading, &#x41; to "A".
    ASSERT_TRUE(node->AddAttribute("a", "x &amp; &#x41;"));
    ASSERT_TRUE(node->AddAttribute("b", "same"));
    ASSERT_TRUE(node->AddAttribute("c", "same"));
    // The unknown &foo; also keeps the &amp; behind it from being resolved.
    ASSERT_TRUE(node->AddAttribute("d", "&foo; &amp;"));
    std::string value = "old";
    EXPECT_TRUE(node->GetAttributeValue("a", value));
    EXPECT_EQ(value, "x & A");
    EXPECT_TRUE(node->GetAttributeValue("d", value));
    EXPECT_EQ(value, "&foo; &amp;");  // all or nothing
    // An unknown name empties the string, so a value from an earlier call cannot pass for an
    // answer.
    EXPECT_FALSE(node->GetAttributeValue("zz", value));
    EXPECT_EQ(value, "");

    // The probe is both question and answer. Its value "same" is held by b and c, and the first
    // match in order, b, is copied into it.
    CXmlAttribute probe("", "same");
    EXPECT_TRUE(node->CopyAttributeByValue(probe));
    EXPECT_EQ(probe.GetName(), "b");
    probe = CXmlAttribute("c", "");
    EXPECT_TRUE(node->CopyAttributeByName(probe));
    EXPECT_EQ(probe.GetValue(), "same");

    // Removal by value takes out each match, here b and c, which leaves two of the four
    // attributes.
    node->RemoveAttributeByValue("same");
    EXPECT_EQ(node->GetNumberOfAttributes(), 2u);
    node->RemoveAttributeByName("a");
    // EnumerateAttributes sets the position and GetNextAttribute moves it on. At the end the
    // pointer is set to null, so it must not be used after a false result.
    std::size_t position = 0;
    CXmlAttribute* attribute = nullptr;
    ASSERT_TRUE(node->EnumerateAttributes(position));
    ASSERT_TRUE(node->GetNextAttribute(position, attribute));
    EXPECT_EQ(attribute->GetName(), "d");
    EXPECT_FALSE(node->GetNextAttribute(position, attribute));
    EXPECT_EQ(attribute, nullptr);
    node->RemoveAllAttributes();
    EXPECT_FALSE(node->EnumerateAttributes(position));
}

TEST(XmlElement, AddTextEscapesAndGetTextResolves)
{
    CXmlDocument document;
    CXmlElement* node = AddElement(*document.GetRootElement(), "n");
    // Each call makes a text child of its own, so the first child holds only the first string.
    // GetText joins the children with nothing between them, which puts the quote directly behind
    // the c.
    ASSERT_TRUE(node->AddText("a<b & c"));
    ASSERT_TRUE(node->AddText("\"q\" 'a' >"));
    CXmlElement* first = nullptr;
    std::size_t position = 0;
    ASSERT_TRUE(node->EnumerateChildren(position));
    ASSERT_TRUE(node->GetNextChild(position, first));
    EXPECT_EQ(first->GetType(), CXmlElement::kText);
    EXPECT_EQ(first->GetContents(), "a&lt;b &amp; c");
    EXPECT_EQ(node->GetText(), "a<b & c\"q\" 'a' >");

    // An unresolvable reference leaves the whole text as it is.
    CXmlElement* text = CreateElement(*node, CXmlElement::kText);
    text->SetContents("&foo; &amp; x");
    EXPECT_EQ(text->GetText(), "&foo; &amp; x");
    // An ampersand without a closing semicolon counts as unresolvable too, so the correct &amp;
    // before it stays as written.
    text->SetContents("&amp; & no end");
    EXPECT_EQ(text->GetText(), "&amp; & no end");
    text->SetContents("&amp;lt;");  // no second pass over a replacement
    EXPECT_EQ(text->GetText(), "&lt;");

    // Comments and CDATA sections give their contents unresolved; white
    // space is left out only when asked.
    CXmlElement* holder = AddElement(*document.GetRootElement(), "h");
    CXmlElement* comment = CreateElement(*holder, CXmlElement::kComment);
    comment->SetContents("c&amp;");
    CXmlElement* blank = CreateElement(*holder, CXmlElement::kText);
    blank->SetContents(" \n");
    blank->SetAllWhiteSpace(true);
    CXmlElement* cdata = CreateElement(*holder, CXmlElement::kCDATASection);
    cdata->SetContents("d");
    EXPECT_EQ(holder->GetText(), "c&amp; \nd");
    // The call gives false although the option does take hold, as the next two checks show; its
    // result does not report the new setting.
    EXPECT_FALSE(document.SetIgnoreWhiteSpace(true));
    EXPECT_EQ(holder->GetText(), "c&amp;d");
    EXPECT_TRUE(document.GetIgnoreWhiteSpace());

    // A node without a document resolves nothing and always gives its text.
    CXmlElement alone;
    alone.SetType(CXmlElement::kText);
    alone.SetContents("&amp;");
    alone.SetAllWhiteSpace(true);
    EXPECT_EQ(alone.GetText(), "&amp;");
    // The string must be left alone on failure, as the caller has only this one copy.
    std::string resolved = "&amp;";
    EXPECT_FALSE(alone.ResolveEntities(resolved));
    EXPECT_EQ(resolved, "&amp;");
}

TEST(XmlElement, ResolutionStopsAtItsBudget)
{
    CXmlDocument document;
    // The 16 bytes left free make room for the one-byte texts of the five predefined entities, yet
    // are too few for the 32 bytes of &more;.
    const std::string big(CXmlEntities::kMaxReplacementBytes - 16, 'x');
    ASSERT_TRUE(document.AddEntity("&big;", big));
    EXPECT_FALSE(document.AddEntity("&more;", std::string(32, 'y')));
    CXmlElement* node = AddElement(*document.GetRootElement(), "n");
    CXmlElement* text = CreateElement(*node, CXmlElement::kText);

    // Sixteen references fit into 16 MiB, seventeen do not.
    std::string sixteen;
    for (int i = 0; i < 16; ++i) {
        sixteen += "&big;";
    }
    // Sixteen texts, each 16 bytes short of the table's limit, come to 256 bytes less than sixteen
    // times that limit; a seventeenth goes far past it, and then the whole text comes back
    // unresolved.
    text->SetContents(sixteen);
    EXPECT_EQ(text->GetText().size(), 16 * big.size());
    text->SetContents(sixteen + "&big;");
    EXPECT_EQ(text->GetText(), sixteen + "&big;");
    // The attribute path has the same budget. Going past it is no failure: the call still gives
    // true, with the value as written.
    ASSERT_TRUE(node->AddAttribute("a", sixteen + "&big;"));
    std::string value;
    ASSERT_TRUE(node->GetAttributeValue("a", value));
    EXPECT_EQ(value, sixteen + "&big;");

    // The budget holds for a whole subtree too: many small nodes each within
    // it do not add up past it.
    text->SetContents(sixteen);
    CXmlElement* second = CreateElement(*node, CXmlElement::kText);
    second->SetContents("&big;");
    const std::string all = node->GetText();
    // The first node nearly uses up the budget, so the second keeps the five characters of its
    // reference.
    EXPECT_EQ(all.size(), 16 * big.size() + 5);
    EXPECT_EQ(all.substr(all.size() - 5), "&big;");
}

TEST(XmlElement, NamesAndPaths)
{
    CXmlDocument document;
    CXmlElement* root = document.GetRootElement();
    CXmlElement* x = AddElement(*root, "x");
    CXmlElement* layers[3];
    // The Other nodes between the layers show that an index counts only siblings with the same
    // tag: Layer(2) is the fifth child of x.
    for (auto& layer : layers) {
        layer = AddElement(*x, "Layer");
        AddElement(*x, "Other");
    }
    CXmlElement* deep = AddElement(*layers[1], "Name");
    // The root has no name, so complete names and paths begin below it, at x.
    EXPECT_EQ(root->GetName(), "");
    // The first of several equal tags goes without an index; later ones carry their number counted
    // from 0.
    EXPECT_EQ(layers[0]->GetName(), "Layer");
    EXPECT_EQ(layers[2]->GetName(), "Layer(2)");
    EXPECT_EQ(deep->GetCompleteName(), "x.Layer(1).Name");
    EXPECT_EQ(x->GetChild("Layer(2)"), layers[2]);
    EXPECT_EQ(x->GetChild("Layer(3)"), nullptr);
    EXPECT_EQ(x->GetChildByPath("Layer(2)"), layers[2]);
    EXPECT_EQ(document.GetElement("x.Layer(1).Name"), deep);
    EXPECT_EQ(document.GetElement("x.Layer( 1 ).Name"), deep);
    EXPECT_EQ(document.GetElement("x.Layer"), layers[0]);
    EXPECT_EQ(document.GetElement("x.Layer(x)"), layers[0]);  // no number reads as 0
    // A number too large for the index type finds nothing; if it wrapped round, it could hit an
    // existing layer.
    EXPECT_EQ(document.GetElement("x.Layer(99999999999999999999999)"), nullptr);
    EXPECT_EQ(document.GetNumberOfElements("x.Layer"), 3u);
    // The index of the last step is ignored when counting, so Layer(7) still counts the three
    // layers although there is no eighth.
    EXPECT_EQ(document.GetNumberOfElements("x.Layer(7)"), 3u);
    EXPECT_EQ(document.GetNumberOfElements("x"), 1u);
    EXPECT_EQ(document.GetNumberOfElements("x."), 0u);
    EXPECT_EQ(document.GetNumberOfElements("y.Layer"), 0u);
    EXPECT_EQ(document.GetNumberOfElements(""), 0u);
    // One x, three Layer, three Other and one Name make 8; the root is not counted.
    EXPECT_EQ(document.GetTotalNumberOfElements(), 8u);
    // The search starts at the parent, so a node does not find itself by its own tag.
    EXPECT_EQ(deep->FindAncestor("x"), x);
    EXPECT_EQ(deep->FindAncestor("Name"), nullptr);

    // An untagged node has no name and ends a complete name.
    CXmlElement* untagged = CreateElement(*x, CXmlElement::kElement);
    CXmlElement* below = AddElement(*untagged, "b");
    EXPECT_EQ(untagged->GetName(), "");
    EXPECT_EQ(below->GetCompleteName(), "b");

    // A NUL is refused and the old separator stays.
    EXPECT_FALSE(document.SetParentChildSeparator('\0'));
    EXPECT_EQ(document.GetParentChildSeparator(), '.');
    // A new separator takes effect at once, both in the names that are built and in the paths that
    // are read.
    EXPECT_TRUE(document.SetParentChildSeparator('/'));
    EXPECT_EQ(deep->GetCompleteName(), "x/Layer(1)/Name");
    EXPECT_EQ(document.GetElement("x/Layer(1)/Name"), deep);
    EXPECT_EQ(document.GetNumberOfElements("x/Layer"), 3u);
}

TEST(XmlElement, SplitName)
{
    // The path is a string_view so that one case can hold a NUL byte: its explicit length of 5
    // covers \xFF, the NUL and "(1)".
    struct Case
    {
        std::string_view path;
        bool split;
        std::string name;
        std::size_t index;
        std::string rest;
    };
    // The path is cut at the first separator before parentheses are looked at. "a(1.2)" therefore
    // becomes "a(1" and "2)", and the split fails on the open parenthesis with the rest already
    // written. Empty parentheses stay part of the name, while a blank or a letter between them
    // reads as index 0.
    const Case cases[] = {
        {"", false, "", 0, "unchanged"},
        {"a", true, "a", 0, "unchanged"},
        {"a.b.c", true, "a", 0, "b.c"},
        {"a(2).b", true, "a", 2, "b"},
        {"a( 12 )", true, "a", 12, "unchanged"},
        {"a()", true, "a()", 0, "unchanged"},
        {"a( )", true, "a", 0, "unchanged"},
        {"a(x)", true, "a", 0, "unchanged"},
        {"a(", false, "a(", 0, "unchanged"},
        {"a)(", false, "a)(", 0, "unchanged"},
        {"a(1.2)", false, "a(1", 0, "2)"},
        {".", true, "", 0, ""},
        {"a.", true, "a", 0, ""},
        {"(3)", true, "", 3, "unchanged"},
        {std::string_view("\xFF\0(1)", 5), true, std::string("\xFF\0", 2), 1, "unchanged"},
    };
    // A node without a document splits at '.', which the cases rely on.
    const CXmlElement node;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        std::string name = "unchanged";
        std::size_t index = 77;
        std::string rest = "unchanged";
        EXPECT_EQ(node.SplitName(c.path, name, index, rest), c.split);
        // After a failed split only the rest is checked; the name and index in those rows are not
        // compared.
        if (c.split) {
            EXPECT_EQ(name, c.name);
            EXPECT_EQ(index, c.index);
        }
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(XmlElement, SmallTextHelpers)
{
    // Both brackets are needed; with either one absent the result is empty.
    EXPECT_EQ(CXmlElement::GetTagFromText("xx<abc>yy"), "abc");
    EXPECT_EQ(CXmlElement::GetTagFromText("<abc"), "");
    EXPECT_EQ(CXmlElement::GetTagFromText("abc>"), "");
    EXPECT_EQ(CXmlElement::GetTagFromText("<>"), "");
    struct Case
    {
        std::string text;
        bool stripped;
        std::string result;
    };
    // White space goes both outside and inside the quotes. The result tells whether a closing
    // quote was removed: "\"abc" loses its opening quote and still gives false, and a lone quote
    // is taken as the opening one.
    const Case cases[] = {
        {"  \"abc\" ", true, "abc"},
        {"\" abc \"", true, "abc"},
        {"'abc'", false, "'abc'"},
        {"\"abc", false, "abc"},
        {"abc\"", true, "abc"},
        {"\"", false, ""},
        {"", false, ""},
        {"\"\"", true, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(CXmlElement::StripQuotes(text, '"'), c.stripped) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

TEST(XmlElement, OwnershipMovesRefusesCyclesAndHandsOutRemovedNodes)
{
    CXmlDocument document;
    CXmlElement* root = document.GetRootElement();
    CXmlElement* a = AddElement(*root, "a");
    CXmlElement* b = AddElement(*root, "b");
    CXmlElement* a1 = AddElement(*a, "a1");
    AddElement(*a1, "a2");

    // A node of another parent is moved, not shared.
    EXPECT_TRUE(b->AddChild(a1));
    EXPECT_EQ(a->GetNumberOfChildren(), 0u);
    EXPECT_EQ(a1->GetParent(), b);
    EXPECT_TRUE(b->AddChild(a1));  // a child already: stays where it is
    EXPECT_EQ(b->GetNumberOfChildren(), 1u);

    // An ancestor, the node itself and a node without an owner are refused.
    EXPECT_FALSE(a1->AddChild(b));
    EXPECT_FALSE(a1->AddChild(root));
    EXPECT_FALSE(a1->AddChild(a1));
    EXPECT_FALSE(a1->AddChild(static_cast<CXmlElement*>(nullptr)));
    // loose lives on the stack, so a tree that took it would delete an object it does not own.
    CXmlElement loose;
    EXPECT_FALSE(a1->AddChild(&loose));
    EXPECT_EQ(document.GetElement("b.a1.a2")->GetParent(), a1);

    // A removed node belongs to the caller; the tree goes on without it.
    std::unique_ptr<CXmlElement> removed = b->RemoveChild(a1);
    ASSERT_EQ(removed.get(), a1);
    EXPECT_EQ(removed->GetParent(), nullptr);
    // a1 is no longer a child of b, so a second removal gives null and not a second owner.
    EXPECT_EQ(b->RemoveChild(a1), nullptr);
    EXPECT_EQ(document.GetElement("b.a1"), nullptr);

    // A detached tree cannot take its own top node; the node stays with the
    // caller when refused.
    CXmlElement* below = removed->GetChildByPath("a2");
    ASSERT_NE(below, nullptr);
    // The std::move only offers the node; AddChild empties the pointer when it accepts. Were it
    // emptied on refusal, removed would be freed here together with below, its own child.
    EXPECT_FALSE(below->AddChild(std::move(removed)));
    ASSERT_NE(removed, nullptr);
    EXPECT_TRUE(a->AddChild(std::move(removed)));
    EXPECT_EQ(removed, nullptr);
    // The node is the same object before and after the move, so older pointers into the subtree
    // still hold.
    EXPECT_EQ(document.GetElement("a.a1.a2"), below);

    // A subtree moved from another document now points to this one.
    CXmlDocument other;
    // other is destroyed before document, so by then the moved subtree must have no link left to
    // it.
    CXmlElement* foreign = AddElement(*other.GetRootElement(), "f");
    CXmlElement* foreignChild = AddElement(*foreign, "g");
    EXPECT_TRUE(b->AddChild(foreign));
    EXPECT_EQ(foreignChild->GetDocument(), &document);
    EXPECT_EQ(other.GetRootElement()->GetNumberOfChildren(), 0u);

    root->RemoveAllChildren();
    EXPECT_EQ(document.GetTotalNumberOfElements(), 0u);
}

TEST(XmlElement, ChainHundredThousandDeepIsWalkedAndFreed)
{
    // With one nested call for each level, a walk, a copy or a destructor could run out of stack
    // at this depth.
    constexpr int kDepth = 100000;
    CXmlDocument document;
    CXmlElement* node = document.GetRootElement();
    // Each level adds an element and a text, which gives two nodes a level, and four once the copy
    // has been appended to below.
    for (int i = 0; i < kDepth; ++i) {
        node = AddElement(*node, "d");
        CXmlElement* text = CreateElement(*node, CXmlElement::kText);
        text->SetContents("&amp;");
    }
    EXPECT_EQ(document.GetTotalNumberOfElements(), 2u * kDepth);
    EXPECT_EQ(document.GetRootElement()->GetText(), std::string(kDepth, '&'));

    CXmlDocument copy;
    copy = document;
    EXPECT_EQ(copy.GetTotalNumberOfElements(), 2u * kDepth);
    copy += document;
    EXPECT_EQ(copy.GetTotalNumberOfElements(), 4u * kDepth);

    std::string bytes;
    document.SetWriteOptions(CXmlDocument::kWriteSingleByte | CXmlDocument::kWriteNoDeclaration);
    document.WriteTo(bytes);
    // A level writes "<d>", "&amp;" and "</d>", which is 3 + 5 + 4 = 12 bytes. The options leave
    // out the declaration and write a byte a character, so nothing else adds to the size.
    EXPECT_EQ(bytes.size(), static_cast<std::size_t>(kDepth) * (3 + 5 + 4));
    document.Empty();
    EXPECT_EQ(document.GetTotalNumberOfElements(), 0u);
}

TEST(XmlElement, CopyTakesTheTreeButNotPointsParentOrAbortFlag)
{
    CXmlDocument document;
    CXmlElement* source = AddElement(*document.GetRootElement(), "s");
    ASSERT_TRUE(source->AddAttribute("k", "v"));
    source->SetContents("c");
    source->SetEmptyElement(true);
    source->SetAllWhiteSpace(true);
    source->SetComplete(true);
    source->SetAbortParsing(true);
    source->SetBeginning({5, 6, 7});
    AddElement(*AddElement(*source, "t"), "u");

    CXmlElement target;
    target.SetTag("old");
    // Copy replaces what the target held, so this child must be gone afterwards.
    AddElement(target, "gone");
    ASSERT_TRUE(target.Copy(*source));
    EXPECT_EQ(target.GetTag(), "s");
    EXPECT_EQ(target.GetContents(), "c");
    EXPECT_TRUE(target.IsEmptyElement() && target.IsAllWhiteSpace() && target.IsComplete());
    EXPECT_FALSE(target.GetAbortParsing());
    EXPECT_EQ(target.GetBeginning(), CXmlParsePoint{});
    EXPECT_EQ(target.GetParent(), nullptr);
    EXPECT_EQ(target.GetDocument(), nullptr);
    EXPECT_EQ(target.GetAttributeByName("k")->GetValue(), "v");
    ASSERT_NE(target.GetChildByPath("t.u"), nullptr);
    EXPECT_EQ(target.GetChildByPath("gone"), nullptr);
    EXPECT_EQ(target.GetChildByPath("t.u")->GetDocument(), nullptr);

    // Into its own descendant and from its own descendant: the tree is
    // copied as it was, nothing is freed under the copy.
    CXmlElement* t = source->GetChildByPath("t");
    // t turns into a copy of s, which still had t and u below it, so the path becomes s.s.t.u. A
    // copy that read the source while writing would meet its own output.
    ASSERT_TRUE(t->Copy(*source));
    EXPECT_EQ(document.GetElement("s.s.t.u")->GetTag(), "u");
    CXmlElement* inner = document.GetElement("s.s");
    // source owns inner, so the copy has to be complete before the old children are freed. The
    // result is s with t and u, two descendants.
    ASSERT_TRUE(source->Copy(*inner));
    EXPECT_EQ(source->GetTotalNumberOfChildren(), 2u);
    *source = *source;
    // Assigning a node to itself must not empty it before it is read.
    EXPECT_EQ(source->GetTotalNumberOfChildren(), 2u);

    target.Empty();
    EXPECT_FALSE(target.IsComplete());
    EXPECT_EQ(target.GetTag(), "");
    EXPECT_EQ(target.GetNumberOfChildren(), 0u);
}

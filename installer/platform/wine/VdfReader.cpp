/*
 * Turns KeyValues text into a tree of nodes and picks Steam's library paths out of it. The
 * tokenizer hands out one token at a time, ParseVdf takes them in pairs of key and value and keeps
 * the unfinished blocks on a stack, and LibrariesListedIn searches the finished tree. Malformed
 * text yields nothing at all rather than the part read so far, so a caller never sees half a tree.
 */
#include "platform/wine/VdfReader.h"

#include <algorithm>
#include <cctype>

namespace velt::platform::wine
{

namespace
{

// Steam's own files nest four or five levels; a deeper text is not one of them.
constexpr std::size_t MaxDepth = 32;

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    // The lengths must be compared first, since std::equal takes the second range's length on
    // trust. The characters are taken as unsigned because std::tolower is undefined for negative
    // values other than EOF.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool IsNumber(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

enum class TokenKind
{
    End,
    Text,
    Open,
    Close,
    Malformed,
};

struct Token
{
    TokenKind kind;
    std::string text;
};

// Holds a view, not a copy: the text must outlive the tokenizer. Tokens own their strings.
class Tokenizer
{
public:
    explicit Tokenizer(std::string_view text) : m_text(text) {}

    Token Next()
    {
        SkipSpaceAndComments();
        if (m_pos >= m_text.size())
            return {TokenKind::End, {}};
        const char c = m_text[m_pos];
        if (c == '{')
        {
            ++m_pos;
            return {TokenKind::Open, {}};
        }
        if (c == '}')
        {
            ++m_pos;
            return {TokenKind::Close, {}};
        }
        if (c == '"')
            return Quoted();
        return Bare();
    }

private:
    void SkipSpaceAndComments()
    {
        while (m_pos < m_text.size())
        {
            if (IsSpace(m_text[m_pos]))
                ++m_pos;
            else if (m_text.substr(m_pos, 2) == "//")
                m_pos = std::min(m_text.find('\n', m_pos), m_text.size());
            else if (m_text[m_pos] == '[')
            {
                // A platform condition after a value; it never names a library.
                const std::size_t close = m_text.find(']', m_pos);
                // A bracket that is never closed swallows the rest of the text, so the next token
                // is End.
                m_pos = close == std::string_view::npos ? m_text.size() : close + 1;
            }
            else
                return;
        }
    }

    // Reads from the opening quote to the closing one, undoing escapes on the way. Text that ends
    // first is Malformed. A backslash as the very last character has nothing to escape and is kept
    // as text before the loop ends.
    Token Quoted()
    {
        std::string text;
        ++m_pos;
        while (m_pos < m_text.size())
        {
            const char c = m_text[m_pos++];
            if (c == '"')
                return {TokenKind::Text, std::move(text)};
            if (c == '\\' && m_pos < m_text.size())
            {
                const char escaped = m_text[m_pos++];
                switch (escaped)
                {
                case 'n': text.push_back('\n'); break;
                case 't': text.push_back('\t'); break;
                case '\\': text.push_back('\\'); break;
                case '"': text.push_back('"'); break;
                default:
                    // Not an escape Steam writes: both characters stand as they are, which
                    // keeps a Windows path written with single backslashes intact.
                    text.push_back('\\');
                    text.push_back(escaped);
                }
                continue;
            }
            text.push_back(c);
        }
        return {TokenKind::Malformed, {}};
    }

    // Runs up to the next space, quote or brace. Next has already ruled those out for the first
    // character, so a bare token is never empty and the position always moves on. Slashes or
    // brackets inside the word belong to it.
    Token Bare()
    {
        const std::size_t start = m_pos;
        while (m_pos < m_text.size() && !IsSpace(m_text[m_pos]) && m_text[m_pos] != '"' &&
               m_text[m_pos] != '{' && m_text[m_pos] != '}')
            ++m_pos;
        return {TokenKind::Text, std::string(m_text.substr(start, m_pos - start))};
    }

    std::string_view m_text;
    std::size_t m_pos = 0;
};

} // namespace

// The pointer leads into this node's own children and is good only while they stay unchanged.
const VdfNode* VdfNode::Child(std::string_view name) const
{
    for (const VdfNode& child : children)
    {
        if (SameIgnoringAsciiCase(child.key, name))
            return &child;
    }
    return nullptr;
}

std::optional<std::vector<VdfNode>> ParseVdf(std::string_view text)
{
    Tokenizer tokens(text);
    // The blocks being filled, outermost first; the first one holds the top-level keys. Kept
    // as a stack rather than by recursion, so no text can exhaust the call stack.
    std::vector<VdfNode> open(1);
    while (true)
    {
        Token key = tokens.Next();
        if (key.kind == TokenKind::End)
            break;
        if (key.kind == TokenKind::Close)
        {
            // With only the outermost entry left, this brace closes a block that was never opened.
            if (open.size() == 1)
                return std::nullopt;
            // A block joins its parent only once it is complete. It has to be moved out before
            // pop_back destroys it, after which back() is the parent.
            VdfNode finished = std::move(open.back());
            open.pop_back();
            open.back().children.push_back(std::move(finished));
            continue;
        }
        if (key.kind != TokenKind::Text)
            return std::nullopt;

        Token value = tokens.Next();
        if (value.kind == TokenKind::Text)
        {
            open.back().children.push_back(VdfNode{std::move(key.text), std::move(value.text), false, {}});
        }
        else if (value.kind == TokenKind::Open)
        {
            // The outermost entry is no block of the text, so the size is one more than the blocks
            // open. 32 nested blocks are accepted and the 33rd is refused.
            if (open.size() > MaxDepth)
                return std::nullopt;
            open.push_back(VdfNode{std::move(key.text), {}, true, {}});
        }
        else
        {
            return std::nullopt;
        }
    }
    // The text ended inside a block.
    if (open.size() != 1)
        return std::nullopt;
    return std::move(open.front().children);
}

std::optional<std::vector<std::filesystem::path>> LibrariesListedIn(std::string_view vdfText)
{
    std::optional<std::vector<VdfNode>> top = ParseVdf(vdfText);
    if (!top)
        return std::nullopt;
    // The top-level keys are wrapped in a block of their own so that Child can search them too.
    // The pointers taken below lead into this node, which therefore has to live until the paths
    // are copied out.
    const VdfNode file{{}, {}, true, std::move(*top)};
    const VdfNode* list = file.Child("libraryfolders");
    if (list == nullptr || !list->isBlock)
        return std::nullopt;

    // A list without numbered entries gives an empty vector, which is not the same answer as
    // nothing.
    std::vector<std::filesystem::path> libraries;
    for (const VdfNode& entry : list->children)
    {
        // Libraries are numbered; the other keys are the client's bookkeeping.
        if (!IsNumber(entry.key))
            continue;
        // Stays null for a numbered block without a usable "path"; that entry is skipped and the
        // others still count.
        const std::string* path = nullptr;
        if (!entry.isBlock)
            path = &entry.value;
        else if (const VdfNode* pathNode = entry.Child("path"); pathNode && !pathNode->isBlock)
            path = &pathNode->value;
        // Steam writes UTF-8.
        if (path && !path->empty())
            libraries.emplace_back(std::u8string(path->begin(), path->end()));
    }
    return libraries;
}

} // namespace velt::platform::wine

/*
 * Finds emoji by walking a trie of known code point sequences over UTF-16 text. The trie is built
 * on first use and then only read, shared by all searches. matchAt() tries one position, and
 * findAll() moves it through the text and jumps over each match, so matches do not overlap.
 */
#include "core/util/libs/special_text/EmojiPattern.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/util/libs/special_text/EmojiData.h"

namespace {

// A trie over code points, built once from the generated sequence table.
class EmojiTrie {
public:
    // Node 0 is the root, and a 0 in the table closes a sequence and leads back to it. Children
    // are sorted only after the last insertion, because child() finds them by binary search.
    EmojiTrie() {
        nodes_.emplace_back();
        int node = 0;
        for (std::size_t i = 0; i < emoji_data::kSequencesLength; ++i) {
            const char32_t cp = emoji_data::kSequences[i];
            if (cp == 0) {
                nodes_[node].terminal = true;
                node = 0;
                continue;
            }
            node = childOrAdd(node, cp);
        }
        for (auto& n : nodes_) std::sort(n.children.begin(), n.children.end());
    }

    int child(int node, char32_t cp) const {
        const auto& children = nodes_[node].children;
        // The index -1 sorts before any real one, so the bound lands on the pair of this code
        // point if there is one.
        const auto it =
            std::lower_bound(children.begin(), children.end(), std::pair<char32_t, int>{cp, -1});
        return it != children.end() && it->first == cp ? it->second : -1;
    }
    bool terminal(int node) const { return nodes_[node].terminal; }

private:
    struct Node {
        std::vector<std::pair<char32_t, int>> children;
        bool terminal = false;
    };

    int childOrAdd(int node, char32_t cp) {
        for (const auto& [c, index] : nodes_[node].children)
            if (c == cp)
                return index;
        const int index = int(nodes_.size());
        nodes_.emplace_back();
        // Adding a node may move the whole vector, so the parent is looked up again by its index.
        nodes_[node].children.emplace_back(cp, index);
        return index;
    }

    std::vector<Node> nodes_;
};

const EmojiTrie& trie() {
    static const EmojiTrie instance;
    return instance;
}

// The code point at `pos` and its length in code units; an unpaired surrogate stands for itself.
std::pair<char32_t, qsizetype> codePointAt(QStringView text, qsizetype pos) {
    const QChar c = text[pos];
    if (c.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[pos + 1]), 2};
    return {c.unicode(), 1};
}

}  // namespace

qsizetype EmojiPattern::matchAt(QStringView text, qsizetype pos) {
    const EmojiTrie& t = trie();
    int node = 0;
    qsizetype longest = 0;
    for (qsizetype i = pos; i < text.size();) {
        const auto [cp, units] = codePointAt(text, i);
        node = t.child(node, cp);
        if (node < 0)
            break;
        i += units;
        // A complete sequence may be the start of a longer one, so the walk goes on and falls back
        // to the last complete one. With the sequences A and A B C, the text A B D gives A.
        if (t.terminal(node))
            longest = i - pos;
    }
    return longest;
}

QList<TextMatch> EmojiPattern::findAll(QStringView text) {
    QList<TextMatch> matches;
    for (qsizetype pos = 0; pos < text.size();) {
        if (const qsizetype length = matchAt(text, pos)) {
            matches.append({pos, length, 0});
            pos += length;
        } else {
            // Steps over both halves of a surrogate pair, so no search starts in the middle of
            // one.
            pos += codePointAt(text, pos).second;
        }
    }
    return matches;
}

// The stack of open elements against a plain vector: pushes, pops, elements
// taken out from below the top, and the adoption agency's moves, with the
// answers to every question the tree builder asks checked after each step.
#include "join/engine/openelements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace folioweld::engine;

namespace {

struct Shape {
    Namespace ns;
    Tag name;
    std::uint8_t kinds;
};

// A few names, some sharing kinds, one foreign: enough for elements of one
// name to stand on both sides of a change.
const Shape s_shapes[] = {
    {Namespace::Html, Tag::B, OpenElements::HtmlElement},
    {Namespace::Html, Tag::I, OpenElements::HtmlElement},
    {Namespace::Html, Tag::Div, OpenElements::HtmlElement | OpenElements::Special},
    {Namespace::Html, Tag::Li, OpenElements::HtmlElement | OpenElements::Special | OpenElements::ListItemStop},
    {Namespace::Html, Tag::Table,
        OpenElements::HtmlElement | OpenElements::Special | OpenElements::DefaultScope | OpenElements::TableScope | OpenElements::ModeSetting},
    {Namespace::Svg, Tag::Svg, 0},
};
const OpenElements::Kind s_kinds[] = {OpenElements::DefaultScope, OpenElements::TableScope, OpenElements::Special, OpenElements::ModeSetting,
    OpenElements::HtmlElement, OpenElements::ListItemStop};

class Model
{
public:
    void push(Node *element, std::uint8_t kinds)
    {
        m_stack.push_back({element, kinds});
        m_open.push(element, kinds, element->name);
    }

    // Compares every answer of the stack with the plain vector's.
    void check() const
    {
        ASSERT_EQ(m_open.depth(), m_stack.size());
        std::vector<Node *> live;
        for (std::size_t slot = 0; slot < m_open.height(); ++slot) {
            if (m_open[slot] != nullptr) {
                live.push_back(m_open[slot]);
            }
        }
        ASSERT_EQ(live.size(), m_stack.size());
        for (std::size_t index = 0; index < live.size(); ++index) {
            ASSERT_EQ(live[index], m_stack[index].element) << index;
        }
        for (const Shape &shape : s_shapes) {
            const std::ptrdiff_t slot = shape.ns == Namespace::Html ? m_open.topmost(shape.name) : m_open.topmostForeign(shape.name);
            EXPECT_EQ(slot == OpenElements::s_none ? nullptr : m_open[std::size_t(slot)],
                topmost([&](const Item &item) { return item.element->ns == shape.ns && item.element->name == shape.name; }));
        }
        for (const OpenElements::Kind kind : s_kinds) {
            const std::ptrdiff_t slot = m_open.topmostOfKind(kind);
            EXPECT_EQ(slot == OpenElements::s_none ? nullptr : m_open[std::size_t(slot)], topmost([&](const Item &item) { return (item.kinds & kind) != 0; }));
        }
        for (const Item &item : m_stack) {
            const std::ptrdiff_t slot = m_open.indexOf(item.element);
            ASSERT_NE(slot, OpenElements::s_none);
            EXPECT_EQ(m_open[std::size_t(slot)], item.element);
        }
    }

    std::size_t size() const { return m_stack.size(); }
    Node *at(std::size_t index) const { return m_stack[index].element; }
    std::size_t slotOf(std::size_t index) const { return std::size_t(m_open.indexOf(m_stack[index].element)); }

    void pop()
    {
        m_stack.pop_back();
        m_open.pop();
    }

    void erase(std::size_t index)
    {
        m_open.erase(slotOf(index));
        m_stack.erase(m_stack.begin() + std::ptrdiff_t(index));
    }

    // What the adoption agency leaves: the elements strictly between the
    // formatting element and the furthest block are taken out but for the
    // first `keep`, the formatting element leaves, its clone goes above the block.
    void adopt(std::size_t formatting, std::size_t furthest, std::size_t keep, Node *clone)
    {
        for (std::size_t index = furthest - 1; index > formatting + keep; --index) {
            erase(index);
            --furthest;
        }
        m_open.adopt(slotOf(formatting), slotOf(furthest), clone);
        const Item moved{clone, m_stack[formatting].kinds};
        m_stack.insert(m_stack.begin() + std::ptrdiff_t(furthest) + 1, moved);
        m_stack.erase(m_stack.begin() + std::ptrdiff_t(formatting));
    }

private:
    struct Item {
        Node *element;
        std::uint8_t kinds;
    };

    template<typename Matches>
    Node *topmost(Matches matches) const
    {
        const auto found = std::find_if(m_stack.rbegin(), m_stack.rend(), matches);
        return found == m_stack.rend() ? nullptr : found->element;
    }

    std::vector<Item> m_stack;
    OpenElements m_open;
};

} // namespace

// The agency's moves come at random heights, over holes left before, with
// clones of the formatting element's name among the elements it keeps.
TEST(OpenElements, AgreesWithAPlainStackThroughRemovalsAndAdoptions)
{
    std::mt19937 draw(7);
    Document document;
    Model model;
    auto create = [&](const Shape &shape) { return document.createElement(shape.ns, shape.name); };
    model.push(create(s_shapes[4]), s_shapes[4].kinds); // a bottom that never leaves
    for (int step = 0; step < 4000; ++step) {
        const unsigned choice = model.size() < 4 ? 0 : draw() % 10;
        if (choice < 5) {
            const Shape &shape = s_shapes[draw() % std::size(s_shapes)];
            model.push(create(shape), shape.kinds);
        } else if (choice < 7) {
            model.pop();
        } else if (choice < 8) {
            model.erase(1 + draw() % (model.size() - 1));
        } else {
            const std::size_t formatting = 1 + draw() % (model.size() - 2);
            const std::size_t furthest = formatting + 1 + draw() % (model.size() - formatting - 1);
            const std::size_t keep = std::min<std::size_t>(draw() % 4, furthest - formatting - 1);
            const Node *leaving = model.at(formatting);
            const Shape &shape = *std::find_if(std::begin(s_shapes), std::end(s_shapes), [&](const Shape &s) { return s.name == leaving->name; });
            model.adopt(formatting, furthest, keep, create(shape));
        }
        model.check();
        ASSERT_FALSE(HasFailure()) << "step " << step << ", choice " << choice;
    }
}

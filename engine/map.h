/*
 * Keeps keys in a search tree whose height stays logarithmic, because insert repairs the colours
 * after adding each node. Two rules hold between calls: no red node has a red parent, and all
 * paths from the root down to a null link pass equally many black nodes. A new node starts red,
 * which can break only the first rule, and rebalance restores it with recolouring and rotations.
 * Rotations relink nodes without moving them, so a Node pointer stays valid until clear() or
 * destruction.
 */
#pragma once

// Red-black search tree from K to V (keys ordered by K's <). Inserting an existing key keeps
// the stored value. Nodes are freed in post-order by clear() and by the destructor.

#include "engine/engTypes.h"

namespace eng {
namespace core {

template <class K, class V>
class map {
public:
    struct Node {
        Node* left;
        Node* right;
        Node* parent;
        K key;
        V value;
        bool isRed;
    };

    map() = default;
    map(const map&) = delete;
    map& operator=(const map&) = delete;
    ~map() { clear(); }

    // True when the key was added; false (value unchanged) when it was present.
    bool insert(const K& k, const V& v)
    {
        // Allocated before the search, so the path that finds the key already present has to
        // delete it again.
        Node* node = new Node{nullptr, nullptr, nullptr, k, v, true};
        if (!root) {
            root = node;
            size_ = 1;
        } else {
            Node* at = root;
            for (;;) {
                if (k == at->key) {
                    delete node;
                    return false;
                }
                // A reference to the link itself, so the assignment below hangs the node into the
                // tree without asking again which side it was.
                Node*& child = (k < at->key) ? at->left : at->right;
                if (!child) {
                    child = node;
                    node->parent = at;
                    break;
                }
                at = child;
            }
            ++size_;
        }
        rebalance(node);
        // Recolouring in rebalance can leave the root red; blackening it adds one black node to
        // every path alike, so the counts stay equal.
        root->isRed = false;
        return true;
    }

    // The node holding k, or null.
    Node* find(const K& k) const
    {
        Node* at = root;
        while (at) {
            if (k == at->key)
                return at;
            at = (k < at->key) ? at->left : at->right;
        }
        return nullptr;
    }

    void clear()
    {
        freeTree(root);
        root = nullptr;
        size_ = 0;
    }

    u32 size() const { return size_; }
    Node* getRoot() const { return root; }

private:
    static void freeTree(Node* n)
    {
        if (!n)
            return;
        // Both subtrees go before the node, since its links cannot be read after the delete.
        freeTree(n->left);
        freeTree(n->right);
        delete n;
    }

    void rebalance(Node* node)
    {
        while (node->parent && node->parent->isRed) {
            Node* parent = node->parent;
            Node* grand = parent->parent; // exists: a red node is never the root
            if (parent == grand->left) {
                Node* uncle = grand->right;
                // With a red uncle, recolouring is enough here, but the grandparent is now red and
                // may clash with its own parent, so the loop goes on from there.
                if (uncle && uncle->isRed) {
                    parent->isRed = false;
                    uncle->isRed = false;
                    grand->isRed = true;
                    node = grand;
                } else {
                    // An inner grandchild is first turned into an outer one. Inserting 3, 1, 2
                    // puts 2 to the right of 1; rotating 1 left gives the chain 3, 2, 1, and
                    // rotating 3 right then makes 2 the top.
                    if (node == parent->right) {
                        node = parent;
                        rotateLeft(node);
                    }
                    node->parent->isRed = false;
                    node->parent->parent->isRed = true;
                    rotateRight(node->parent->parent);
                }
            } else {
                Node* uncle = grand->left;
                if (uncle && uncle->isRed) {
                    parent->isRed = false;
                    uncle->isRed = false;
                    grand->isRed = true;
                    node = grand;
                } else {
                    if (node == parent->left) {
                        node = parent;
                        rotateRight(node);
                    }
                    node->parent->isRed = false;
                    node->parent->parent->isRed = true;
                    rotateLeft(node->parent->parent);
                }
            }
        }
    }

    // Puts p's child c in p's place under p's parent.
    void replaceInParent(Node* p, Node* c)
    {
        // Must run before the rotation changes p->parent, which still names the place that the
        // child takes over.
        c->parent = p->parent;
        if (!p->parent)
            root = c;
        else if (p->parent->left == p)
            p->parent->left = c;
        else
            p->parent->right = c;
    }

    void rotateLeft(Node* p)
    {
        Node* r = p->right;
        replaceInParent(p, r);
        // The middle subtree holds keys between p and r, so it changes sides to keep the order.
        p->right = r->left;
        if (p->right)
            p->right->parent = p;
        r->left = p;
        p->parent = r;
    }

    void rotateRight(Node* p)
    {
        Node* l = p->left;
        replaceInParent(p, l);
        p->left = l->right;
        if (p->left)
            p->left->parent = p;
        l->right = p;
        p->parent = l;
    }

    Node* root = nullptr;
    u32 size_ = 0;
};

} // namespace core
} // namespace eng

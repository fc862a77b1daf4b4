#pragma once
// The two kinds of allowance standard the program keeps, as one editor sees them: the allowance
// (津贴补贴, jtbt with its documents in jtwj) and the remote-area allowance (边远津贴, byjt,
// without documents). A standard is the set of rows of one month, one row a post.

#include <QString>
#include <QStringList>

#include <vector>

namespace kav::allowances {

struct StandardPost {
    QString category; // 职务类别
    QString post;     // 职务
};

struct StandardKind {
    // Table and columns, from this fixed list only.
    QString table;
    QString monthColumn;
    QString amountColumn;
    // Whether each standard has a document number (jtwj).
    bool hasDocuments = false;
    // The rows of a new standard, in the order they are added.
    std::vector<StandardPost> posts;

    // What the window shows.
    QString caption;
    QStringList headers; // columns 1 to 4
    QString addCaption;
    QString deleteCaption;
    // The refusals of 新增.
    QString emptyOnAdd;
    QString existsOnAdd;

    static const StandardKind& Allowance();
    static const StandardKind& RemoteArea();
};

} // namespace kav::allowances

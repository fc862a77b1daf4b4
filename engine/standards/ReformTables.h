#pragma once
// The placement tables of the July 2006 salary reform (2006套改). They are fixed data compiled
// into the program, not rows of the database: the reform placed everyone once, by these
// tables, and operators have no business changing them.
//
// Every look-up takes the post, the years in that post and the credited service years, and
// gives a grade key as text: '级别.档次' for civil servants, a 档次 or 薪级 number for the other
// categories, or the empty text when the table holds no entry. None of them reads or writes the
// database or raises. Those that translate a post name into its level number take the post
// in-out, so the caller's variable holds the number afterwards.

#include <QList>
#include <QString>

namespace kav {

// 公务员: ten posts, 办事员 and 科员 regardless of the years in post, the others by brackets
// of 1-5, 6-10, 11-15 and 16 or more years in the post.
QString LookupCivilServantPlacement(const QString& post, int yearsInPost, int serviceYears);

// 机关技工: the technical grades 初级工 (regardless of the years) and 中级工, 高级工, 技师,
// 高级技师 (brackets of 1-4, 5-8 and 9 or more years in the grade).
QString LookupGovSkilledWorkerStep(const QString& technicalGrade, int yearsInGrade, int serviceYears);

// 机关普工: one row for every post; only the service years matter.
QString LookupGovGeneralWorkerStep(const QString& post, int yearsInPost, int serviceYears);

// 事业管理: post levels 1 to 10; a post name (办事员 ... 省部级) is replaced by its level.
QString LookupInstManagementScale(QString& post, int yearsInPost, int serviceYears);

// 事业专技: post levels 1 to 13; a group name (员级, 助理级, 中级, 副高级, 正高级) is replaced by
// the lowest level of its group.
QString LookupInstProfessionalScale(QString& post, int yearsInPost, int serviceYears);

// 事业技工: post levels 1 to 5 and 普工; a grade name (初级工 ... 高级技师) is replaced by its level,
// 普工 keeps its name.
QString LookupInstSkilledWorkerScale(QString& post, int yearsInPost, int serviceYears);

// 事业普工: one row for every post; only the service years matter.
QString LookupInstGeneralWorkerScale(const QString& post, int yearsInPost, int serviceYears);

// One grade the tables can place someone at, with the post as the look-up leaves it in the
// caller's variable: the post name for 公务员 and 机关技工, the level number for 事业管理,
// 事业专技 and 事业技工 (or 普工), and 普工 for the two general-worker categories, whose tables
// accept any post. For 公务员 the post does not affect the price of the grade.
struct ReformGrade {
    QString category;
    QString post;
    QString gradeKey;

    friend bool operator==(const ReformGrade&, const ReformGrade&) = default;
};

// Every distinct (category, post, grade key) that the tables produce for some years in post and
// some service years, in table order: category, then post, then grade as the table rises.
// Meant for checking that each of them has its row in the standard tables.
QList<ReformGrade> ReformTableGrades();

} // namespace kav

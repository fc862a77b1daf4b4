-- Tables of the payroll database (current layout).
--
-- Every value is kept as text (months 'YYYY.MM', years 'YYYY', amounts as
-- number texts, person keys of five digits); only the two sort columns are
-- integers and tempjl numbers its rows itself. The program keeps the links
-- between tables (unit code, person key) by itself, so no table carries a
-- key or a constraint: a merged or imported file must load whatever it holds.
-- Indexes live in indexes.sql, the standard amounts in standards.sql.

-- Organisational units, a tree of four levels linked by 上级单位 = parent's 单位名称.
CREATE TABLE dwmc (
    编号 TEXT,
    单位名称 TEXT,
    层次 TEXT,
    单位性质 TEXT,
    经费来源 TEXT,
    转正高定 TEXT,
    边远津贴类别 TEXT,
    可否浮动工资 TEXT,
    上级单位 TEXT,
    排序 INTEGER
);

-- Serving staff, one row a person; 职务类别 .. 合计 mirror the newest gzbd row.
CREATE TABLE dab (
    单位编号 TEXT,
    序号 TEXT,
    姓名 TEXT,
    性别 TEXT,
    出生年月 TEXT,
    高套低套原因 TEXT,
    工作时间 TEXT,
    职务 TEXT,
    职务类别 TEXT,
    级别 TEXT,
    档次 TEXT,
    工资 TEXT,
    津贴 TEXT,
    合计 TEXT,
    所属单位 TEXT,
    套改年限 TEXT,
    任低一职 TEXT,
    任职时间 TEXT,
    考核年起 TEXT,
    原工资 TEXT,
    排序 INTEGER,
    更改工龄 TEXT,
    扣减年限 TEXT,
    代理否 TEXT,
    代转正时间 TEXT,
    代工作时间 TEXT,
    身份证号 TEXT,
    银行账号 TEXT
);

-- Education, one row a degree.
CREATE TABLE xlb (
    序号 TEXT,
    毕业年月 TEXT,
    学历 TEXT,
    学制 TEXT,
    套改学年 TEXT,
    所属单位 TEXT,
    单位编号 TEXT
);

-- Yearly appraisals.
CREATE TABLE khb (
    序号 TEXT,
    考核年度 TEXT,
    考核结果 TEXT,
    所属单位 TEXT,
    单位编号 TEXT
);

-- Career events; 处理 turns from 否 to 是 once the engine has priced the event.
CREATE TABLE jlb (
    序号 TEXT,
    变化年月 TEXT,
    变化原因 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    岗位等级 TEXT,
    非领导 TEXT,
    特殊岗位 TEXT,
    单位编号 TEXT,
    所属单位 TEXT,
    处理 TEXT
);

-- Salary-change records, one row a change; the engine writes the 23 columns
-- in exactly this order.
CREATE TABLE gzbd (
    序号 TEXT,
    单位编号 TEXT,
    所属单位 TEXT,
    变化原因 TEXT,
    执行年月 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    非领导 TEXT,
    特殊岗位 TEXT,
    级别 TEXT,
    档次 TEXT,
    岗位工资 TEXT,
    薪级工资 TEXT,
    教护 TEXT,
    房贴 TEXT,
    津贴补贴 TEXT,
    特殊津贴1 TEXT,
    特殊津贴2 TEXT,
    特殊津贴3 TEXT,
    边远津贴 TEXT,
    合计 TEXT,
    月增资 TEXT,
    审批年月 TEXT
);

-- Retired staff; 序号 is the key the person had in dab.
CREATE TABLE txb (
    序号 TEXT,
    单位编号 TEXT,
    所属单位 TEXT,
    姓名 TEXT,
    性别 TEXT,
    出生年月 TEXT,
    工作时间 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    离退前工资 TEXT,
    离退津贴 TEXT,
    工资 TEXT,
    合计 TEXT,
    离退类别 TEXT,
    离退时间 TEXT
);

-- Pension notices; 内容 holds the cells of the pension sheet, each followed by "$".
CREATE TABLE txtz (
    年份 TEXT,
    编号 TEXT,
    姓名 TEXT,
    性别 TEXT,
    出生年月 TEXT,
    工作时间 TEXT,
    职务 TEXT,
    职务类别 TEXT,
    级别 TEXT,
    档次 TEXT,
    起薪时间 TEXT,
    内容 TEXT,
    工作年限 TEXT,
    高出部分 TEXT,
    序号 TEXT,
    所属单位 TEXT,
    批准单位 TEXT
);

-- Pension changes of retirees.
CREATE TABLE txbd (
    序号 TEXT,
    原退休费 TEXT,
    现退休费 TEXT,
    原津补贴 TEXT,
    现津补贴 TEXT,
    变化年月 TEXT,
    合计 TEXT,
    增加退休费 TEXT,
    增加津贴 TEXT
);

-- Retirees' allowances by category; kept for older files, not read.
CREATE TABLE txjt (
    职务类别 TEXT,
    类别 TEXT,
    津贴 TEXT
);

-- Industry allowances; kept for older files, not read.
CREATE TABLE hyjt (
    职务类别 TEXT,
    类别 TEXT,
    津贴 TEXT,
    岗位 TEXT,
    执行年月 TEXT
);

-- Transfer history; kept for older files, not read.
CREATE TABLE xxjl (
    序号 TEXT,
    变化年月 TEXT,
    变化原因 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    非领导 TEXT,
    原单位 TEXT,
    现单位 TEXT,
    行业津贴 TEXT
);

-- Salary-start notices; kept for older files, not read.
CREATE TABLE jsx (
    序号 TEXT,
    姓名 TEXT,
    年度 TEXT,
    编号 TEXT,
    起薪日期 TEXT,
    内容 TEXT
);

-- Scratch copy of one person's career events while a history is recomputed;
-- 编号 numbers the copies in the order they were made.
CREATE TABLE tempjl (
    编号 INTEGER PRIMARY KEY AUTOINCREMENT,
    所属单位 TEXT,
    单位编号 TEXT,
    序号 TEXT,
    变化年月 TEXT,
    变化原因 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    非领导 TEXT,
    岗位等级 TEXT,
    特殊岗位 TEXT,
    处理 TEXT
);

-- Operators; 密码 holds the password hash, never the password.
CREATE TABLE czy (
    编号 TEXT,
    姓名 TEXT,
    密码 TEXT,
    权限 TEXT
);

-- Allowance standards (津贴补贴), one row a standard document.
CREATE TABLE jtwj (
    执行年月 TEXT,
    执行文号 TEXT
);

-- Amounts of the allowance standards, one row a post; 岗位 is the post level
-- of professional staff.
CREATE TABLE jtbt (
    执行年月 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    津贴金额 TEXT,
    岗位 TEXT
);

-- Remote-area allowance standards, one row a post, valid from 执行日期.
CREATE TABLE byjt (
    职务类别 TEXT,
    职务 TEXT,
    金额 TEXT,
    执行日期 TEXT
);

-- Operation log.
CREATE TABLE F_OPER_RZ (
    计算机名 TEXT,
    操作员 TEXT,
    操作时间 TEXT,
    操作模块 TEXT
);

-- Archive of removed staff: the columns of dab, xlb, khb, jlb and gzbd.
CREATE TABLE lsda (
    单位编号 TEXT,
    序号 TEXT,
    姓名 TEXT,
    性别 TEXT,
    出生年月 TEXT,
    高套低套原因 TEXT,
    工作时间 TEXT,
    职务 TEXT,
    职务类别 TEXT,
    级别 TEXT,
    档次 TEXT,
    工资 TEXT,
    津贴 TEXT,
    合计 TEXT,
    所属单位 TEXT,
    套改年限 TEXT,
    任低一职 TEXT,
    任职时间 TEXT,
    考核年起 TEXT,
    原工资 TEXT,
    排序 INTEGER,
    更改工龄 TEXT,
    扣减年限 TEXT,
    代理否 TEXT,
    代转正时间 TEXT,
    代工作时间 TEXT,
    身份证号 TEXT,
    银行账号 TEXT
);

CREATE TABLE lsxl (
    序号 TEXT,
    毕业年月 TEXT,
    学历 TEXT,
    学制 TEXT,
    套改学年 TEXT,
    所属单位 TEXT,
    单位编号 TEXT
);

CREATE TABLE lskh (
    序号 TEXT,
    考核年度 TEXT,
    考核结果 TEXT,
    所属单位 TEXT,
    单位编号 TEXT
);

CREATE TABLE lsjl (
    序号 TEXT,
    变化年月 TEXT,
    变化原因 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    岗位等级 TEXT,
    非领导 TEXT,
    特殊岗位 TEXT,
    单位编号 TEXT,
    所属单位 TEXT,
    处理 TEXT
);

CREATE TABLE lsgz (
    序号 TEXT,
    单位编号 TEXT,
    所属单位 TEXT,
    变化原因 TEXT,
    执行年月 TEXT,
    职务类别 TEXT,
    职务 TEXT,
    非领导 TEXT,
    特殊岗位 TEXT,
    级别 TEXT,
    档次 TEXT,
    岗位工资 TEXT,
    薪级工资 TEXT,
    教护 TEXT,
    房贴 TEXT,
    津贴补贴 TEXT,
    特殊津贴1 TEXT,
    特殊津贴2 TEXT,
    特殊津贴3 TEXT,
    边远津贴 TEXT,
    合计 TEXT,
    月增资 TEXT,
    审批年月 TEXT
);

-- Salary standards of the 2006 reform. Filled with the shipped file and only
-- read; every key and amount is text and keys are compared as exact text.
-- 编号 gives the order in which the statistics list the posts.

-- Civil servants: post wage of a leading and a non-leading holder.
CREATE TABLE gwyzwgz (
    编号 TEXT,
    职务 TEXT,
    领导 TEXT,
    非领导 TEXT
);

-- Civil servants: grade wage by 级别 and 档次.
CREATE TABLE gwyjbgz (
    级别 TEXT,
    档次 TEXT,
    工资 TEXT
);

-- Civil servants: grades of a post, from 级别起 (lowest, largest number)
-- up to 级别止 (highest).
CREATE TABLE gwyqd (
    编号 TEXT,
    职务 TEXT,
    级别起 TEXT,
    级别止 TEXT
);

-- Organ technical workers: post wage by technical grade.
CREATE TABLE jggrzw (
    编号 TEXT,
    技术等级 TEXT,
    等级工资 TEXT
);

-- Organ workers: step wage by technical grade (普工 for general workers) and step.
CREATE TABLE jggrgw (
    技术等级 TEXT,
    标准 TEXT,
    工资 TEXT
);

-- Institutions, management: post wage by post name.
CREATE TABLE syglgw (
    编号 TEXT,
    岗位 TEXT,
    工资标准 TEXT
);

-- Institutions, professional: post wage by post level '1'..'13'.
CREATE TABLE syzjgw (
    编号 TEXT,
    岗位 TEXT,
    工资 TEXT
);

-- Institutions, workers: post wage by post name (普工 for general workers).
CREATE TABLE syjggw (
    编号 TEXT,
    岗位 TEXT,
    工资标准 TEXT
);

-- Institutions: pay-scale wage by 薪级 (management, professional, workers).
CREATE TABLE sygljb (
    薪级 TEXT,
    工资标准 TEXT
);

CREATE TABLE syzjjb (
    薪级 TEXT,
    工资标准 TEXT
);

CREATE TABLE syjgjb (
    薪级 TEXT,
    工资标准 TEXT
);

-- Institutions: starting 薪级 of a management or worker post.
CREATE TABLE syglqd (
    岗位 TEXT,
    级别起 TEXT
);

CREATE TABLE syjgqd (
    岗位 TEXT,
    级别起 TEXT
);

-- Indexes of the payroll database.
--
-- Every statement may run again on a file that already has the index: the
-- start-up upgrade runs this whole file after it has added the missing tables
-- and columns, so files made by earlier versions get the same indexes
-- (byjt.执行日期 in particular must exist by then).

-- Person records: looked up by person key, and by key and month when the
-- engine looks for the newest or an existing row.
CREATE INDEX IF NOT EXISTS idx_gzbd_key_month ON gzbd (序号, 执行年月);
CREATE INDEX IF NOT EXISTS idx_jlb_key_month ON jlb (序号, 变化年月);
CREATE INDEX IF NOT EXISTS idx_khb_key_year ON khb (序号, 考核年度);
CREATE INDEX IF NOT EXISTS idx_xlb_key_month ON xlb (序号, 毕业年月);
-- The rows of one change reason (a new hire's career row, a confirmation's salary row) of
-- every person, as the service-year statistic asks for them: read from these, not from a scan
-- of every row of the table.
CREATE INDEX IF NOT EXISTS idx_gzbd_reason ON gzbd (trim(变化原因), 序号, 执行年月);
CREATE INDEX IF NOT EXISTS idx_jlb_reason ON jlb (trim(变化原因), 序号, 变化年月);

-- Staff by unit (the staff grid, unit-wide runs) and by key.
CREATE INDEX IF NOT EXISTS idx_dab_unit ON dab (单位编号);
CREATE INDEX IF NOT EXISTS idx_dab_key ON dab (序号);
-- A unit's staff list in its order (the staff grid, the transfer and staff-order lists): read
-- straight from the index, with no sort of the whole unit.
CREATE INDEX IF NOT EXISTS idx_dab_unit_order ON dab (单位编号, 排序, 序号);
-- The staff-order list reads its key and name from this index alone, in its order: a big
-- unit's rows lie side by side instead of one table look-up a person.
CREATE INDEX IF NOT EXISTS idx_dab_unit_names ON dab (单位编号, 排序, 序号, 姓名);
CREATE INDEX IF NOT EXISTS idx_txb_key ON txb (序号);

-- Retirees by unit (the retiree list), pay sheets by key and by year and number (the next
-- number of a year) and pension changes by key.
CREATE INDEX IF NOT EXISTS idx_txb_unit ON txb (单位编号);
CREATE INDEX IF NOT EXISTS idx_txtz_key ON txtz (序号);
CREATE INDEX IF NOT EXISTS idx_txtz_year_number ON txtz (年份, 编号);
CREATE INDEX IF NOT EXISTS idx_txbd_key ON txbd (序号);

-- Units by code and by parent name (the unit tree).
CREATE INDEX IF NOT EXISTS idx_dwmc_code ON dwmc (编号);
CREATE INDEX IF NOT EXISTS idx_dwmc_parent ON dwmc (上级单位);

-- Allowance standards: the newest row on or before a month for a post.
CREATE INDEX IF NOT EXISTS idx_jtbt_month_post ON jtbt (执行年月, 职务类别, 职务);
CREATE INDEX IF NOT EXISTS idx_byjt_date_post ON byjt (执行日期, 职务类别, 职务);

-- Salary standards: one look-up per priced amount, by the key columns.
CREATE INDEX IF NOT EXISTS idx_gwyzwgz_post ON gwyzwgz (职务);
CREATE INDEX IF NOT EXISTS idx_gwyjbgz_grade_step ON gwyjbgz (级别, 档次);
CREATE INDEX IF NOT EXISTS idx_gwyqd_post ON gwyqd (职务);
CREATE INDEX IF NOT EXISTS idx_jggrzw_grade ON jggrzw (技术等级);
CREATE INDEX IF NOT EXISTS idx_jggrgw_grade_step ON jggrgw (技术等级, 标准);
CREATE INDEX IF NOT EXISTS idx_syglgw_post ON syglgw (岗位);
CREATE INDEX IF NOT EXISTS idx_syzjgw_post ON syzjgw (岗位);
CREATE INDEX IF NOT EXISTS idx_syjggw_post ON syjggw (岗位);
CREATE INDEX IF NOT EXISTS idx_sygljb_scale ON sygljb (薪级);
CREATE INDEX IF NOT EXISTS idx_syzjjb_scale ON syzjjb (薪级);
CREATE INDEX IF NOT EXISTS idx_syjgjb_scale ON syjgjb (薪级);
CREATE INDEX IF NOT EXISTS idx_syglqd_post ON syglqd (岗位);
CREATE INDEX IF NOT EXISTS idx_syjgqd_post ON syjgqd (岗位);

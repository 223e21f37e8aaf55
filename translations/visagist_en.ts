<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>visagist::AboutDialog</name>
    <message>
        <source>IBM EBCDIC（美国 - 加拿大）</source>
        <translation>IBM EBCDIC (US-Canada)</translation>
    </message>
    <message>
        <source>OEM 美国</source>
        <translation>OEM United States</translation>
    </message>
    <message>
        <source>IBM EBCDIC（国际）</source>
        <translation>IBM EBCDIC (International)</translation>
    </message>
    <message>
        <source>阿拉伯字符 (ASMO 708)</source>
        <translation>Arabic (ASMO 708)</translation>
    </message>
    <message>
        <source>阿拉伯字符 (DOS)</source>
        <translation>Arabic (DOS)</translation>
    </message>
    <message>
        <source>希腊字符 (DOS)</source>
        <translation>Greek (DOS)</translation>
    </message>
    <message>
        <source>波罗的海字符 (DOS)</source>
        <translation>Baltic (DOS)</translation>
    </message>
    <message>
        <source>西欧字符 (DOS)</source>
        <translation>Western European (DOS)</translation>
    </message>
    <message>
        <source>中欧字符 (DOS)</source>
        <translation>Central European (DOS)</translation>
    </message>
    <message>
        <source>北欧字符 (DOS)</source>
        <translation>Nordic (DOS)</translation>
    </message>
    <message>
        <source>泰语 (Windows)</source>
        <translation>Thai (Windows)</translation>
    </message>
    <message>
        <source>日语 (Shift-JIS)</source>
        <translation>Japanese (Shift-JIS)</translation>
    </message>
    <message>
        <source>简体中文 (GBK)</source>
        <translation>Chinese Simplified (GBK)</translation>
    </message>
    <message>
        <source>朝鲜语</source>
        <translation>Korean</translation>
    </message>
    <message>
        <source>繁体中文 (Big5)</source>
        <translation>Chinese Traditional (Big5)</translation>
    </message>
    <message>
        <source>IBM EBCDIC（美国 - 加拿大 - 欧洲）</source>
        <translation>IBM EBCDIC (US-Canada-Euro)</translation>
    </message>
    <message>
        <source>IBM EBCDIC（德国 - 欧洲）</source>
        <translation>IBM EBCDIC (Germany-Euro)</translation>
    </message>
    <message>
        <source>越南字符 (Windows)</source>
        <translation>Vietnamese (Windows)</translation>
    </message>
    <message>
        <source>朝鲜语 (Johab)</source>
        <translation>Korean (Johab)</translation>
    </message>
    <message>
        <source>日语 (Mac)</source>
        <translation>Japanese (Mac)</translation>
    </message>
    <message>
        <source>繁体中文 (CNS)</source>
        <translation>Chinese Traditional (CNS)</translation>
    </message>
    <message>
        <source>TCA 台湾</source>
        <translation>TCA Taiwan</translation>
    </message>
    <message>
        <source>繁体中文 (Eten)</source>
        <translation>Chinese Traditional (Eten)</translation>
    </message>
    <message>
        <source>IBM5550 台湾</source>
        <translation>IBM5550 Taiwan</translation>
    </message>
    <message>
        <source>TeleText 台湾</source>
        <translation>TeleText Taiwan</translation>
    </message>
    <message>
        <source>Wang 台湾</source>
        <translation>Wang Taiwan</translation>
    </message>
    <message>
        <source>IBM EBCDIC（英国）</source>
        <translation>IBM EBCDIC (UK)</translation>
    </message>
    <message>
        <source>IBM EBCDIC（日语片假名）</source>
        <translation>IBM EBCDIC (Japanese katakana)</translation>
    </message>
    <message>
        <source>IBM EBCDIC（朝鲜语扩展）</source>
        <translation>IBM EBCDIC (Korean Extended)</translation>
    </message>
    <message>
        <source>IBM EBCDIC（泰语）</source>
        <translation>IBM EBCDIC (Thai)</translation>
    </message>
    <message>
        <source>日语（JIS 0208-1990 和 0212-1990）</source>
        <translation>Japanese (JIS 0208-1990 and 0212-1990)</translation>
    </message>
    <message>
        <source>简体中文 (GB2312-80)</source>
        <translation>Chinese Simplified (GB2312-80)</translation>
    </message>
    <message>
        <source>朝鲜语 Wansung</source>
        <translation>Korean Wansung</translation>
    </message>
    <message>
        <source>日语 (JIS)</source>
        <translation>Japanese (JIS)</translation>
    </message>
    <message>
        <source>日语（JIS- 允许 1 字节假名）</source>
        <translation>Japanese (JIS-Allow 1 byte Kana)</translation>
    </message>
    <message>
        <source>日语（JIS- 允许 1 字节假名 - SO/SI）</source>
        <translation>Japanese (JIS-Allow 1 byte Kana - SO/SI)</translation>
    </message>
    <message>
        <source>朝鲜语 (ISO)</source>
        <translation>Korean (ISO)</translation>
    </message>
    <message>
        <source>简体中文 (ISO-2022)</source>
        <translation>Chinese Simplified (ISO-2022)</translation>
    </message>
    <message>
        <source>日语 (EUC)</source>
        <translation>Japanese (EUC)</translation>
    </message>
    <message>
        <source>简体中文 (EUC)</source>
        <translation>Chinese Simplified (EUC)</translation>
    </message>
    <message>
        <source>朝鲜语 (EUC)</source>
        <translation>Korean (EUC)</translation>
    </message>
    <message>
        <source>简体中文 (HZ)</source>
        <translation>Chinese Simplified (HZ)</translation>
    </message>
    <message>
        <source>简体中文 (GB18030)</source>
        <translation>Chinese Simplified (GB18030)</translation>
    </message>
    <message>
        <source>游戏人物头像编辑器</source>
        <translation>Game character portrait editor</translation>
    </message>
    <message>
        <source>产品名称 : %1</source>
        <translation>Product name: %1</translation>
    </message>
    <message>
        <source>文件版本 : %1</source>
        <translation>File version: %1</translation>
    </message>
    <message>
        <source>公司名称 : %1</source>
        <translation>Company: %1</translation>
    </message>
    <message>
        <source>文件说明 : %1</source>
        <translation>Description: %1</translation>
    </message>
    <message>
        <source>语    言 : %1 / %2</source>
        <translation>Language: %1 / %2</translation>
    </message>
    <message>
        <source>原文件名 : %1</source>
        <translation>Original name: %1</translation>
    </message>
    <message>
        <source>文件路径 : %1</source>
        <translation>Folder: %1</translation>
    </message>
    <message>
        <source>本地语言 : %1</source>
        <translation>Locale: %1</translation>
    </message>
    <message>
        <source>关于本程序</source>
        <translation>About Visagist</translation>
    </message>
    <message>
        <source>程序信息</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>游戏信息</source>
        <translation>Game</translation>
    </message>
</context>
<context>
    <name>visagist::BatchDialog</name>
    <message>
        <source>选择(&amp;S)</source>
        <translation>&amp;Tick</translation>
    </message>
    <message>
        <source>取消(&amp;E)</source>
        <translation>&amp;Untick</translation>
    </message>
    <message>
        <source>全部选择(&amp;A)</source>
        <translation>Tick &amp;All</translation>
    </message>
    <message>
        <source>全部取消(&amp;C)</source>
        <translation>&amp;Clear All</translation>
    </message>
</context>
<context>
    <name>visagist::DialogService</name>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>询问</source>
        <translation>Question</translation>
    </message>
</context>
<context>
    <name>visagist::ErrorText</name>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>第 %1 号头像</source>
        <translation>entry %1</translation>
    </message>
    <message>
        <source>第 %1 号头像的第 %2 类图像</source>
        <translation>image %2 of entry %1</translation>
    </message>
    <message>
        <source>文件头</source>
        <translation>the file header</translation>
    </message>
    <message>
        <source>图像集 %1 的表</source>
        <translation>the table of image set %1</translation>
    </message>
    <message>
        <source>图像集 %1 的第 %2 号图像</source>
        <translation>image %2 of image set %1</translation>
    </message>
    <message>
        <source>备份文件无法读取</source>
        <translation>the backup cannot be read</translation>
    </message>
    <message>
        <source>未还原，备份已保留</source>
        <translation>not restored, the backup is kept</translation>
    </message>
    <message>
        <source>无法写入资源文件，备份已保留</source>
        <translation>the container cannot be written, the backup is kept</translation>
    </message>
    <message>
        <source>已还原，但备份文件无法删除</source>
        <translation>restored, but the backup cannot be deleted</translation>
    </message>
    <message>
        <source>（位置 %1，%2 字节）</source>
        <translation> (at %1, %2 bytes)</translation>
    </message>
    <message>
        <source>无法打开资源文件</source>
        <translation>The container cannot be opened</translation>
    </message>
    <message>
        <source>资源文件的开头不是 LINK</source>
        <translation>The container does not begin with LINK</translation>
    </message>
    <message>
        <source>文件头或区块表超出了文件末尾</source>
        <translation>The file header or the block table reaches past the end of the file</translation>
    </message>
    <message>
        <source>少于四个图像集</source>
        <translation>Fewer than four image sets</translation>
    </message>
    <message>
        <source>一个区块的位置超出了文件末尾%1</source>
        <translation>A block lies past the end of the file%1</translation>
    </message>
    <message>
        <source>%1的文件头所记大小与其表项不符%2</source>
        <translation>%1: the size in its texture header disagrees with its item row%2</translation>
    </message>
    <message>
        <source>%1是空白图像，但其尺寸字节不是 0%2</source>
        <translation>%1 is a blank image whose dimension byte is not 0%2</translation>
    </message>
    <message>
        <source>%1的显示尺寸 %2 × %3 大于纹理</source>
        <translation>%1: the visible size %2 × %3 is larger than its texture</translation>
    </message>
    <message>
        <source>%1的区块大小不可能（小于其表格或超出文件末尾）%2</source>
        <translation>%1: impossible block size (smaller than its tables or past the end of the file)%2</translation>
    </message>
    <message>
        <source>图像集 %1 的开头不是 LINK</source>
        <translation>Image set %1 does not begin with LINK</translation>
    </message>
    <message>
        <source>%1超出了文件末尾</source>
        <translation>%1 reaches past the end of the file</translation>
    </message>
    <message>
        <source>%1不在游戏通常存放的位置（无法整理）</source>
        <translation>%1 is not where the game keeps it (cannot be rebuilt)</translation>
    </message>
    <message>
        <source>图像集 %1 有 %2 个项目，与其他图像集不同</source>
        <translation>Image set %1 has %2 entries, unlike the other image sets</translation>
    </message>
    <message>
        <source>%1超出了文件末尾%2</source>
        <translation>%1 reaches past the end of the file%2</translation>
    </message>
    <message>
        <source>%1小于 48 字节的空白图像%2</source>
        <translation>%1 is smaller than the 48-byte blank image%2</translation>
    </message>
    <message>
        <source>%1的尺寸与其表项不符%2</source>
        <translation>%1 has a size that does not match its table entry%2</translation>
    </message>
    <message>
        <source>%1与%2共用数据%3</source>
        <translation>%1 shares data with %2%3</translation>
    </message>
    <message>
        <source>%1伸入了文件头或表格%2</source>
        <translation>%1 reaches into the file header or a table%2</translation>
    </message>
    <message>
        <source>%1与%2重叠%3</source>
        <translation>%1 overlaps %2%3</translation>
    </message>
    <message>
        <source>游戏文件夹中没有 Data/KAODATA.S12</source>
        <translation>The game folder has no Data/KAODATA.S12</translation>
    </message>
    <message>
        <source>Data/KAODATA.S12 只有 %1 字节，缺少部分头像的开关</source>
        <translation>Data/KAODATA.S12 has only %1 bytes and lacks the switches of some portraits</translation>
    </message>
    <message>
        <source>有一次未完成的修改等待撤销（%1 处）</source>
        <translation>An unfinished change waits to be rolled back (%1 places)</translation>
    </message>
    <message>
        <source>修改记录与资源文件不符，无法撤销（文件在中断后被改动过）</source>
        <translation>The change journal does not match the container and cannot be rolled back (the file was changed after the interruption)</translation>
    </message>
    <message>
        <source>有一份不完整的修改记录（下次修改时删除）</source>
        <translation>There is an incomplete change journal (deleted at the next change)</translation>
    </message>
    <message>
        <source>有一份属于旧资源文件的修改记录</source>
        <translation>There is a change journal of an older container</translation>
    </message>
    <message>
        <source>有一份无法读取的修改记录</source>
        <translation>There is a change journal that cannot be read</translation>
    </message>
    <message>
        <source>%1。</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>无法读取资源文件</source>
        <translation>Cannot read the container</translation>
    </message>
    <message>
        <source>%1 不是头像资源文件（文件开头不是 LINK）。</source>
        <translation>%1 is not a portrait container (it does not begin with LINK).</translation>
    </message>
    <message>
        <source>资源文件 %1 已损坏：%2。</source>
        <translation>The container %1 is damaged: %2.</translation>
    </message>
    <message>
        <source>资源文件 %1 中没有任何头像项目。</source>
        <translation>The container %1 holds no portrait entries.</translation>
    </message>
    <message numerus="yes">
        <source>内存不足，读取头像列表时停止，列表只含已读取的 %n 项。</source>
        <translation>
            <numerusform>Out of memory: reading the portrait list stopped; the list holds only the %n entry read.</numerusform>
            <numerusform>Out of memory: reading the portrait list stopped; the list holds only the %n entries read.</numerusform>
        </translation>
    </message>
    <message>
        <source>%1：%2 (%3)</source>
        <translation>%1: %2 (%3)</translation>
    </message>
    <message>
        <source>以下图像未能还原：
%1</source>
        <translation>These images were not restored:
%1</translation>
    </message>
    <message>
        <source>内存不足，操作未能完成。</source>
        <translation>Out of memory: the command could not be completed.</translation>
    </message>
    <message>
        <source>文件或文件夹不存在</source>
        <translation>no such file or folder</translation>
    </message>
    <message>
        <source>没有访问权限</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>磁盘是只读的</source>
        <translation>the disk is read-only</translation>
    </message>
    <message>
        <source>磁盘空间不足</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>不是普通文件</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>文件太大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>文件不完整</source>
        <translation>the file is incomplete</translation>
    </message>
    <message>
        <source>文件已存在</source>
        <translation>the file already exists</translation>
    </message>
    <message>
        <source>系统错误，错误号 %1</source>
        <translation>system error %1</translation>
    </message>
    <message>
        <source>无法读取人脸检测数据：%1</source>
        <translation>Cannot read the face detector&apos;s data: %1</translation>
    </message>
    <message>
        <source>无法保存设置：%1</source>
        <translation>Cannot save the settings: %1</translation>
    </message>
    <message>
        <source>%1（设置名“%2”无效）</source>
        <translation>%1 (the setting name &quot;%2&quot; is invalid)</translation>
    </message>
    <message>
        <source>%1（“%2”的值含有换行）</source>
        <translation>%1 (the value of &quot;%2&quot; holds a line break)</translation>
    </message>
    <message>
        <source>%1（设置文件无法读取，未作改动）</source>
        <translation>%1 (the settings file cannot be read; nothing was changed)</translation>
    </message>
    <message>
        <source>文件不存在</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>文件无法读取</source>
        <translation>the file cannot be read</translation>
    </message>
    <message>
        <source>不是图像文件，或图像数据已损坏</source>
        <translation>not a picture file, or the picture data is damaged</translation>
    </message>
    <message>
        <source>不支持这种图像格式</source>
        <translation>this kind of picture is not supported</translation>
    </message>
    <message>
        <source>图像文件不完整</source>
        <translation>the picture file is incomplete</translation>
    </message>
    <message>
        <source>图像太大</source>
        <translation>the picture is too large</translation>
    </message>
    <message>
        <source>图像太大（%1 × %2 像素）</source>
        <translation>the picture is too large (%1 × %2 pixels)</translation>
    </message>
    <message>
        <source>图像太大（%1 × %2 像素，超过 %3 像素的上限）</source>
        <translation>the picture is too large (%1 × %2 pixels, more than the limit of %3 pixels)</translation>
    </message>
    <message>
        <source>图像无法读取</source>
        <translation>the picture cannot be read</translation>
    </message>
    <message>
        <source>无法读取图像文件：</source>
        <translation>Cannot read the picture files:</translation>
    </message>
    <message>
        <source>处理失败。资源文件未被改动。

</source>
        <translation>Failed. The container was not changed.

</translation>
    </message>
    <message>
        <source>驱动器空间不足。重建资源失败。</source>
        <translation>Not enough space on the drive. The rebuild failed.</translation>
    </message>
    <message>
        <source>处理失败。如果游戏正在运行，请关闭游戏后再试一下。</source>
        <translation>Failed. If the game is running, close it and try again.</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation>(%1)</translation>
    </message>
    <message>
        <source>重建已取消。资源文件未被改动。</source>
        <translation>The rebuild was cancelled. The container was not changed.</translation>
    </message>
    <message>
        <source>另一个 Visagist 正在修改这个游戏的文件。</source>
        <translation>Another Visagist is changing this game&apos;s files.</translation>
    </message>
    <message>
        <source>无法创建锁文件 %1</source>
        <translation>Cannot create the lock file %1</translation>
    </message>
    <message>
        <source>上次中断的修改无法还原。</source>
        <translation>The change interrupted last time cannot be rolled back.</translation>
    </message>
    <message>
        <source>无法打开资源文件 %1</source>
        <translation>Cannot open the container %1</translation>
    </message>
    <message>
        <source>%1 不是普通文件</source>
        <translation>%1 is not a regular file</translation>
    </message>
    <message>
        <source>%1 不是头像资源文件</source>
        <translation>%1 is not a portrait container</translation>
    </message>
    <message>
        <source>资源文件 %1 已损坏</source>
        <translation>The container %1 is damaged</translation>
    </message>
    <message>
        <source>：%1</source>
        <translation>: %1</translation>
    </message>
    <message>
        <source>重建后的资源文件将超过 4 GiB，游戏无法读取。</source>
        <translation>The rebuilt container would be larger than 4 GiB, which the game cannot read.</translation>
    </message>
    <message>
        <source>重建期间资源文件 %1 被其他程序改动过。如果游戏正在运行，请关闭游戏后再试一下。</source>
        <translation>Another program changed the container %1 during the rebuild. If the game is running, close it and try again.</translation>
    </message>
    <message>
        <source>无法在 %1 旁创建临时文件</source>
        <translation>Cannot create a temporary file beside %1</translation>
    </message>
    <message>
        <source>无法写入重建的资源文件 %1</source>
        <translation>Cannot write the rebuilt container %1</translation>
    </message>
    <message>
        <source>上次中断的修改无法还原：%1</source>
        <translation>The change interrupted last time cannot be rolled back: %1</translation>
    </message>
    <message>
        <source>修改记录 %1 与资源文件不符（文件在中断后被改动过），没有撤销也没有作任何改动。请检查资源文件；确认无误后可删除该记录。</source>
        <translation>The change journal %1 does not match the container (the file was changed after the interruption); nothing was rolled back or changed. Please check the container; when it is right, the journal can be deleted.</translation>
    </message>
    <message>
        <source>无法打开 %1</source>
        <translation>Cannot open %1</translation>
    </message>
    <message>
        <source>%1。未作任何改动。</source>
        <translation>%1. Nothing was changed.</translation>
    </message>
    <message>
        <source>无法写入还原日志 %1</source>
        <translation>Cannot write the change journal %1</translation>
    </message>
    <message>
        <source>%1。修改已撤销。</source>
        <translation>%1. The change was rolled back.</translation>
    </message>
    <message>
        <source>无法写入 %1</source>
        <translation>Cannot write %1</translation>
    </message>
    <message>
        <source>无法将 %1 写入磁盘</source>
        <translation>Cannot write %1 to the disk</translation>
    </message>
    <message>
        <source>游戏处于一次中断的修改之中，现在无法撤销（%1）。已以只读方式打开，显示的图像可能不完整。</source>
        <translation>The game is in the middle of an interrupted change that cannot be rolled back now (%1). It was opened read-only; the images shown may be incomplete.</translation>
    </message>
    <message>
        <source>%1不在资源文件中。未作任何改动。</source>
        <translation>%1 is not in the container. Nothing was changed.</translation>
    </message>
    <message>
        <source>%1超出了资源文件的范围。未作任何改动。</source>
        <translation>%1 lies outside the container. Nothing was changed.</translation>
    </message>
    <message>
        <source>%1与资源文件的表格或其他图像共用数据，没有写入。</source>
        <translation>%1 shares data with the container&apos;s tables or other images and was not written.</translation>
    </message>
    <message>
        <source>资源文件已达 4 GiB，无法再添加图像。未作任何改动。</source>
        <translation>The container has reached 4 GiB; no more images can be added. Nothing was changed.</translation>
    </message>
    <message>
        <source>游戏文件夹中没有 Data/KAODATA.S12。</source>
        <translation>The game folder has no Data/KAODATA.S12.</translation>
    </message>
    <message>
        <source>Data/KAODATA.S12 中没有第 %1 号头像的开关。</source>
        <translation>Data/KAODATA.S12 has no switch for entry %1.</translation>
    </message>
    <message>
        <source>无法在 %1 中备份%2，替换已取消。</source>
        <translation>Cannot back up %2 in %1; the replace was cancelled.</translation>
    </message>
    <message>
        <source>头像的启用开关未能写入：%1</source>
        <translation>The portraits&apos; switches could not be written: %1</translation>
    </message>
    <message>
        <source>替换 %1 号头像</source>
        <translation>Replace portrait %1</translation>
    </message>
    <message>
        <source>还原 %1 号头像</source>
        <translation>Restore portrait %1</translation>
    </message>
    <message>
        <source>删除 %1 号头像</source>
        <translation>Delete portrait %1</translation>
    </message>
    <message>
        <source>交换 %1 与 %2 号头像</source>
        <translation>Swap portraits %1 and %2</translation>
    </message>
    <message>
        <source>启用 %1 号头像</source>
        <translation>Switch on portrait %1</translation>
    </message>
    <message>
        <source>禁用 %1 号头像</source>
        <translation>Switch off portrait %1</translation>
    </message>
    <message numerus="yes">
        <source>导入 %n 个头像</source>
        <translation>
            <numerusform>Import %n portrait</numerusform>
            <numerusform>Import %n portraits</numerusform>
        </translation>
    </message>
    <message>
        <source>修改 %1 号头像的姓名</source>
        <translation>Rename portrait %1</translation>
    </message>
    <message numerus="yes">
        <source>修改 %n 个姓名</source>
        <translation>
            <numerusform>Rename %n owner</numerusform>
            <numerusform>Rename %n owners</numerusform>
        </translation>
    </message>
    <message>
        <source>无法撤销“%1”：</source>
        <translation>Cannot undo &quot;%1&quot;: </translation>
    </message>
    <message>
        <source>无法重做“%1”：</source>
        <translation>Cannot redo &quot;%1&quot;: </translation>
    </message>
    <message>
        <source>修改记录已关闭（HistorySteps 为 0）。</source>
        <translation>The change history is off (HistorySteps is 0).</translation>
    </message>
    <message>
        <source>没有可以撤销的修改。</source>
        <translation>There is no change to undo.</translation>
    </message>
    <message>
        <source>没有可以重做的修改。</source>
        <translation>There is no change to redo.</translation>
    </message>
    <message>
        <source>无法读取修改记录</source>
        <translation>Cannot read the change history</translation>
    </message>
    <message>
        <source>%1的启用开关已被改动</source>
        <translation>the switch of %1 was changed</translation>
    </message>
    <message>
        <source>%1的姓名已被改动</source>
        <translation>the name of %1 was changed</translation>
    </message>
    <message>
        <source>%1已无法找到</source>
        <translation>%1 can no longer be found</translation>
    </message>
    <message>
        <source>%1已被其他程序或操作改动</source>
        <translation>%1 was changed by another program or command</translation>
    </message>
    <message>
        <source>这些头像在此之后又被改动过，未作任何改动：
</source>
        <translation>these portraits were changed after it; nothing was changed:
</translation>
    </message>
    <message>
        <source>无法写入修改记录</source>
        <translation>Cannot write the change history</translation>
    </message>
    <message>
        <source>这次修改太大，超过了修改记录的上限（HistoryMegabytes），已完成但不能撤销。</source>
        <translation>This change is larger than the change history keeps (HistoryMegabytes): it was done but cannot be undone.</translation>
    </message>
    <message>
        <source>无法写入修改记录，这次修改已完成但不能撤销。</source>
        <translation>The change history cannot be written: this change was done but cannot be undone.</translation>
    </message>
    <message>
        <source>这次导入要替换的原图像最多约 %1 MiB，可能超过修改记录的上限 %2 MiB（HistoryMegabytes）。超过时导入照常完成，但不能撤销。

是否继续导入？</source>
        <translation>The images this import replaces take up to about %1 MiB, which may be more than the change history keeps, %2 MiB (HistoryMegabytes). If so, the import is done as usual but cannot be undone.

Go on with the import?</translation>
    </message>
    <message>
        <source>没有选择导出头像类型。</source>
        <translation>No portrait type is chosen for the export.</translation>
    </message>
    <message>
        <source>没有选择导出的项目。</source>
        <translation>No entry is chosen for the export.</translation>
    </message>
    <message>
        <source>您所指定的文件夹不存在，请重新选择。</source>
        <translation>The folder you gave does not exist. Please choose another.</translation>
    </message>
    <message>
        <source>无法读取资源文件 %1</source>
        <translation>Cannot read the container %1</translation>
    </message>
    <message>
        <source>%1（资源文件中的图像无法读取）</source>
        <translation>%1 (the image in the container cannot be read)</translation>
    </message>
    <message>
        <source>%1（图像无法编码）</source>
        <translation>%1 (the picture cannot be encoded)</translation>
    </message>
    <message>
        <source>%1（无法写入）</source>
        <translation>%1 (cannot be written)</translation>
    </message>
    <message>
        <source>%1：文件不存在</source>
        <translation>%1: the file does not exist</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>资源文件中没有第 %1 号头像</source>
        <translation>The container has no entry %1</translation>
    </message>
    <message>
        <source>%1在资源文件中找不到</source>
        <translation>%1 cannot be found in the container</translation>
    </message>
    <message>
        <source>%1的备份无法写入，图像未改动</source>
        <translation>the backup of %1 cannot be written; the image was left as it is</translation>
    </message>
    <message>
        <source>%1所在的一组写入无法完成，已撤销</source>
        <translation>the group of writes of %1 could not be completed and was rolled back</translation>
    </message>
    <message>
        <source>%1：%2的原有图像无法读取，未备份</source>
        <translation>%1: the old image of %2 cannot be read and was not backed up</translation>
    </message>
    <message>
        <source>中断的重建或备份留下的文件 %1（%2 字节）</source>
        <translation>A file left by an interrupted rebuild or backup: %1 (%2 bytes)</translation>
    </message>
    <message>
        <source>导入成功</source>
        <translation>Imported</translation>
    </message>
    <message>
        <source>导入失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>未导入</source>
        <translation>Not imported</translation>
    </message>
    <message>
        <source>无法加载人脸检测模块：%1（%2）</source>
        <translation>Cannot load the face detection module %1 (%2)</translation>
    </message>
    <message>
        <source>程序文件夹 %1 无法写入，以下文件和文件夹未能创建：
%2

可用 --home 或环境变量 VISAGIST_HOME 指定另一个文件夹。</source>
        <translation>The program folder %1 cannot be written; these files and folders could not be created:
%2

Name another folder with --home or the environment variable VISAGIST_HOME.</translation>
    </message>
    <message>
        <source>无法写入文件</source>
        <translation>Cannot write the file</translation>
    </message>
    <message>
        <source>以下图像的所有者名称未能保存到 %1：%2</source>
        <translation>The owner names of these entries could not be saved to %1: %2</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>找不到帮助文件 %1。</source>
        <translation>The help file %1 cannot be found.</translation>
    </message>
    <message>
        <source>没有可以打开帮助文件的程序。帮助文件在：
%1</source>
        <translation>No program can open the help file. The help file is at:
%1</translation>
    </message>
    <message>
        <source>宽度和高度都必须大于 0。</source>
        <translation>Width and height must both be greater than 0.</translation>
    </message>
    <message>
        <source>图像太大：宽度和高度不能超过 %1，总像素不能超过 %2。</source>
        <translation>The picture is too large: width and height may not exceed %1, nor the pixels %2 in all.</translation>
    </message>
    <message>
        <source>以下文件未能写入：</source>
        <translation>These files could not be written:</translation>
    </message>
</context>
<context>
    <name>visagist::ExportDialog</name>
    <message>
        <source>小头像</source>
        <translation>Small head</translation>
    </message>
    <message>
        <source>微头像</source>
        <translation>Micro head</translation>
    </message>
    <message>
        <source>半身像</source>
        <translation>Half-body</translation>
    </message>
    <message>
        <source>中头像</source>
        <translation>Medium head</translation>
    </message>
    <message>
        <source>%1（%2×%3）</source>
        <translation>%1 (%2×%3)</translation>
    </message>
    <message>
        <source>导出已取消。</source>
        <translation>The export was cancelled.</translation>
    </message>
    <message numerus="yes">
        <source>%n 幅空白图像没有内容，未导出。</source>
        <translation>
            <numerusform>%n blank image has nothing in it and was not exported.</numerusform>
            <numerusform>%n blank images have nothing in them and were not exported.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 幅图像无法从资源文件读取，已跳过：</source>
        <translation>
            <numerusform>%n image could not be read from the container and was skipped:</numerusform>
            <numerusform>%n images could not be read from the container and were skipped:</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %n 个文件未能写入：</source>
        <translation>
            <numerusform>%n file could not be written:</numerusform>
            <numerusform>%n files could not be written:</numerusform>
        </translation>
    </message>
    <message>
        <source>批量导出图像</source>
        <translation>Export Portraits</translation>
    </message>
    <message>
        <source>头像类型</source>
        <translation>Portrait types</translation>
    </message>
    <message>
        <source>图像大小</source>
        <translation>Picture size</translation>
    </message>
    <message>
        <source>最适合大小</source>
        <translation>Visible size</translation>
    </message>
    <message>
        <source>原始大小</source>
        <translation>Texture size</translation>
    </message>
    <message>
        <source>文件类型</source>
        <translation>File type</translation>
    </message>
    <message>
        <source>输出位置</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source>在半身像上显示姓名</source>
        <translation>Write the name on the half-body</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>导出图像 (%1 / %2)</source>
        <translation>Export Portraits (%1 / %2)</translation>
    </message>
    <message>
        <source>请选择一个文件夹</source>
        <translation>Choose a folder</translation>
    </message>
    <message numerus="yes">
        <source>已导出 %n 幅图像，总共花费 %1 秒。</source>
        <translation>
            <numerusform>Exported %n image in %1 s.</numerusform>
            <numerusform>Exported %n images in %1 s.</numerusform>
        </translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>导出尚未完成，是否取消导出？</source>
        <translation>The export is not finished. Cancel it?</translation>
    </message>
    <message>
        <source>无法创建文件夹</source>
        <translation>Cannot create the folder</translation>
    </message>
    <message>
        <source>文件保存为：</source>
        <translation>The files were saved as:</translation>
    </message>
</context>
<context>
    <name>visagist::FolderPicker</name>
    <message>
        <source>请选择一个文件夹。</source>
        <translation>Please choose a folder.</translation>
    </message>
    <message>
        <source>文件夹不存在。</source>
        <translation>The folder does not exist.</translation>
    </message>
    <message>
        <source>此文件夹中没有 resfiles_01.bin，不是游戏所在目录。</source>
        <translation>This folder holds no resfiles_01.bin: it is not the game folder.</translation>
    </message>
    <message>
        <source>浏览文件夹</source>
        <translation>Browse for Folder</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>visagist::HistoryDialog</name>
    <message>
        <source>修改记录</source>
        <translation>Change History</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>头像</source>
        <translation>Portraits</translation>
    </message>
    <message>
        <source>回到此处(&amp;G)</source>
        <translation>&amp;Go Back Here</translation>
    </message>
    <message>
        <source>撤销或重做修改，直到头像回到此项修改刚完成时的样子。</source>
        <translation>Undoes or redoes changes until the portraits are as they were right after this change.</translation>
    </message>
    <message>
        <source>关闭(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
</context>
<context>
    <name>visagist::ImageFilter</name>
    <message>
        <source>位图文件</source>
        <translation>Bitmap file</translation>
    </message>
    <message>
        <source>PNG 文件</source>
        <translation>PNG file</translation>
    </message>
    <message>
        <source>JPEG 文件</source>
        <translation>JPEG file</translation>
    </message>
    <message>
        <source>TGA 文件</source>
        <translation>TGA file</translation>
    </message>
    <message>
        <source>所有支持的图像</source>
        <translation>All supported pictures</translation>
    </message>
</context>
<context>
    <name>visagist::ImportDialog</name>
    <message>
        <source>批量导入图像</source>
        <translation>Import Portraits</translation>
    </message>
    <message>
        <source>目标图像</source>
        <translation>New picture</translation>
    </message>
    <message>
        <source>原有图像</source>
        <translation>Current picture</translation>
    </message>
    <message>
        <source>批量导入文件名格式：DDDD_*_T.EEE

DDDD:0-1999的整数；*:任意字符串；T:1-4的整数；EEE:文件扩展名</source>
        <translation>File names for the import: DDDD_*_T.EEE

DDDD: a number from 0 to 1999; *: any text; T: a number from 1 to 4; EEE: the file extension</translation>
    </message>
    <message>
        <source>源文件名</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>目标编号</source>
        <translation>Entry</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>搜索选项</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>文件位置：</source>
        <translation>Folder:</translation>
    </message>
    <message>
        <source>更改</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>文件类型：</source>
        <translation>File type:</translation>
    </message>
    <message>
        <source>搜索文件</source>
        <translation>Find Files</translation>
    </message>
    <message>
        <source>替换时备份游戏原有图像</source>
        <translation>Back up the game&apos;s own images when replacing</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>开始替换</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>更改(&amp;H)</source>
        <translation>C&amp;hange</translation>
    </message>
    <message>
        <source>目标编号(&amp;I)</source>
        <translation>Target &amp;Entry</translation>
    </message>
    <message>
        <source>目标类型(&amp;T)</source>
        <translation>Target &amp;Type</translation>
    </message>
    <message>
        <source>请选择一个文件夹</source>
        <translation>Choose a folder</translation>
    </message>
    <message>
        <source>没有找到符合条件的文件。</source>
        <translation>No file with a matching name was found.</translation>
    </message>
    <message>
        <source>无图像</source>
        <translation>No image</translation>
    </message>
    <message>
        <source>请输入新的目标编号（0-1999）：</source>
        <translation>Enter the new target entry (0-1999):</translation>
    </message>
    <message>
        <source>无效数据。</source>
        <translation>Invalid value.</translation>
    </message>
    <message>
        <source>请输入新的类型编号（1-4）：</source>
        <translation>Enter the new type number (1-4):</translation>
    </message>
    <message>
        <source>请至少选择一项。</source>
        <translation>Please tick at least one row.</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message numerus="yes">
        <source>已导入 %n 幅图像，总共花费 %1 秒。</source>
        <translation>
            <numerusform>Imported %n image in %1 s.</numerusform>
            <numerusform>Imported %n images in %1 s.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>其中 %n 幅导入失败：</source>
        <translation>
            <numerusform>%n of them failed:</numerusform>
            <numerusform>%n of them failed:</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>visagist::MainWindow</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>文件操作</source>
        <translation>File commands</translation>
    </message>
    <message>
        <source>读取游戏文件(&amp;O)</source>
        <translation>&amp;Open Game Files</translation>
    </message>
    <message>
        <source>打开游戏根目录下的 resfiles_01.bin 文件。</source>
        <translation>Opens resfiles_01.bin in the game folder.</translation>
    </message>
    <message>
        <source>批量导出(&amp;S)...</source>
        <translation>&amp;Export All...</translation>
    </message>
    <message>
        <source>批量导出图像。</source>
        <translation>Exports many portraits at once.</translation>
    </message>
    <message>
        <source>批量导入(&amp;N)</source>
        <translation>I&amp;mport All</translation>
    </message>
    <message>
        <source>批量导入图像。</source>
        <translation>Imports many pictures at once.</translation>
    </message>
    <message>
        <source>重建资源(&amp;R)</source>
        <translation>&amp;Rebuild Container</translation>
    </message>
    <message>
        <source>重建资源文件。</source>
        <translation>Rebuilds the portrait container.</translation>
    </message>
    <message>
        <source>退出(&amp;X)</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>退出程序</source>
        <translation>Closes the program.</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>图像编辑和查找</source>
        <translation>Editing and finding portraits</translation>
    </message>
    <message>
        <source>撤销(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>撤销上一次修改。</source>
        <translation>Undoes the last change.</translation>
    </message>
    <message>
        <source>重做(&amp;Y)</source>
        <translation>Red&amp;o</translation>
    </message>
    <message>
        <source>重做撤销了的修改。</source>
        <translation>Redoes the change undone.</translation>
    </message>
    <message>
        <source>修改记录(&amp;H)...</source>
        <translation>Change &amp;History...</translation>
    </message>
    <message>
        <source>查看修改记录，回到任一次修改。</source>
        <translation>Shows the changes made and goes back to any of them.</translation>
    </message>
    <message>
        <source>制作图像(&amp;M)...</source>
        <translation>&amp;Make Portrait...</translation>
    </message>
    <message>
        <source>制作符合要求的图像</source>
        <translation>Makes the four portrait images from a picture.</translation>
    </message>
    <message>
        <source>修改图像(&amp;F)...</source>
        <translation>&amp;Edit in Maker...</translation>
    </message>
    <message>
        <source>替换图像(&amp;I)</source>
        <translation>Replace &amp;Images</translation>
    </message>
    <message>
        <source>替换当前图像</source>
        <translation>Writes the new images into the current entry.</translation>
    </message>
    <message>
        <source>还原图像(&amp;S)</source>
        <translation>&amp;Restore Images</translation>
    </message>
    <message>
        <source>还原当前图像</source>
        <translation>Restores the current entry from its backup.</translation>
    </message>
    <message>
        <source>查找(&amp;S)</source>
        <translation>&amp;Find</translation>
    </message>
    <message>
        <source>根据编号或所有者姓名查找图像。</source>
        <translation>Finds a portrait by its number or its owner&apos;s name.</translation>
    </message>
    <message>
        <source>查找下一个(&amp;R)</source>
        <translation>Find &amp;Next</translation>
    </message>
    <message>
        <source>查找下一幅图像。</source>
        <translation>Finds the next portrait.</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>图像查看方式</source>
        <translation>How portraits are shown</translation>
    </message>
    <message>
        <source>正常(&amp;N)</source>
        <translation>&amp;Normal</translation>
    </message>
    <message>
        <source>正常显示模式。</source>
        <translation>Shows the images as they are.</translation>
    </message>
    <message>
        <source>混合(&amp;B)</source>
        <translation>&amp;Blended</translation>
    </message>
    <message>
        <source>背景混合显示模式</source>
        <translation>Shows the images blended over the background colour.</translation>
    </message>
    <message>
        <source>显示全部图像(&amp;A)</source>
        <translation>Show &amp;All Entries</translation>
    </message>
    <message>
        <source>显示所有图像（包含空白图像）。</source>
        <translation>Lists every entry, blank ones included.</translation>
    </message>
    <message>
        <source>选项(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>相关选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>保持右侧图像(&amp;C)</source>
        <translation>&amp;Keep Images on the Right</translation>
    </message>
    <message>
        <source>使右侧图像不因点击左侧列表项而改变。</source>
        <translation>Keeps the images on the right when another row of the list is chosen.</translation>
    </message>
    <message>
        <source>允许拖放交换图像(&amp;T)</source>
        <translation>Swap Entries by &amp;Dragging</translation>
    </message>
    <message>
        <source>可以使用鼠标拖放操作来交换图像。</source>
        <translation>Dragging a row onto another swaps their images.</translation>
    </message>
    <message>
        <source>只保留半身像Alpha通道(&amp;A)</source>
        <translation>Half-Body &amp;Alpha Channel Only</translation>
    </message>
    <message>
        <source>只导入半身像的Alpha通道。</source>
        <translation>Imports only the alpha channel of the half-body picture.</translation>
    </message>
    <message>
        <source>自动开启(&amp;U)</source>
        <translation>Switch &amp;On Automatically</translation>
    </message>
    <message>
        <source>在载入资源文件时自动开启有效图像。</source>
        <translation>Switches on the entries that have images when the container is loaded.</translation>
    </message>
    <message>
        <source>蒙板设置(&amp;M)</source>
        <translation>&amp;Mask</translation>
    </message>
    <message>
        <source>替换图像蒙板设置</source>
        <translation>The mask used when replacing</translation>
    </message>
    <message>
        <source>替换时套用蒙板(&amp;P)</source>
        <translation>&amp;Apply Mask When Replacing</translation>
    </message>
    <message>
        <source>替换图像时半身像应用蒙板。</source>
        <translation>Applies the mask to the half-body when replacing.</translation>
    </message>
    <message>
        <source>使用默认蒙板(&amp;D)</source>
        <translation>Use the &amp;Default Mask</translation>
    </message>
    <message>
        <source>是否使用程序自动生成的蒙板。</source>
        <translation>Uses the mask the program draws itself.</translation>
    </message>
    <message>
        <source>选择自设蒙板(&amp;U)...</source>
        <translation>Choose &amp;Own Mask...</translation>
    </message>
    <message>
        <source>选择自定义的蒙板图像。</source>
        <translation>Chooses a picture of your own as the mask.</translation>
    </message>
    <message>
        <source>查看当前蒙板(&amp;V)</source>
        <translation>&amp;View Current Mask</translation>
    </message>
    <message>
        <source>查看当前设定的蒙板</source>
        <translation>Shows the mask now set.</translation>
    </message>
    <message>
        <source>姓名显示设置(&amp;S)</source>
        <translation>Owner&apos;s &amp;Name</translation>
    </message>
    <message>
        <source>半身像上姓名显示设置</source>
        <translation>The owner&apos;s name on the half-body picture</translation>
    </message>
    <message>
        <source>在图像上显示姓名(&amp;W)</source>
        <translation>&amp;Show Name on the Picture</translation>
    </message>
    <message>
        <source>在半身像上显示所有者姓名。</source>
        <translation>Writes the owner&apos;s name on the half-body picture.</translation>
    </message>
    <message>
        <source>字体设置(&amp;F)...</source>
        <translation>&amp;Font...</translation>
    </message>
    <message>
        <source>字体设置。</source>
        <translation>Chooses the name&apos;s font.</translation>
    </message>
    <message>
        <source>字体颜色(&amp;C)...</source>
        <translation>Font &amp;Colour...</translation>
    </message>
    <message>
        <source>字体颜色设置。</source>
        <translation>Chooses the name&apos;s colour.</translation>
    </message>
    <message>
        <source>还原程序初始数据(&amp;R)</source>
        <translation>&amp;Reset Program Data</translation>
    </message>
    <message>
        <source>更改游戏位置(&amp;P)...</source>
        <translation>Change Game &amp;Folder...</translation>
    </message>
    <message>
        <source>改变游戏文件夹位置。</source>
        <translation>Chooses another game folder.</translation>
    </message>
    <message>
        <source>界面语言，下次启动时生效。</source>
        <translation>The language of the windows; takes effect on the next start.</translation>
    </message>
    <message>
        <source>跟随系统(&amp;S)</source>
        <translation>As the &amp;System</translation>
    </message>
    <message>
        <source>使用系统的语言：中文系统用中文，其他用英文。下次启动时生效。</source>
        <translation>The system&apos;s language: Chinese on a Chinese system, English on any other. Takes effect on the next start.</translation>
    </message>
    <message>
        <source>界面使用中文。下次启动时生效。</source>
        <translation>The windows in Chinese. Takes effect on the next start.</translation>
    </message>
    <message>
        <source>界面使用英文。下次启动时生效。</source>
        <translation>The windows in English. Takes effect on the next start.</translation>
    </message>
    <message>
        <source>帮助(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>关于和帮助</source>
        <translation>About and help</translation>
    </message>
    <message>
        <source>关于本程序(&amp;A)...</source>
        <translation>&amp;About Visagist...</translation>
    </message>
    <message>
        <source>关于本程序。</source>
        <translation>About this program.</translation>
    </message>
    <message>
        <source>修改图像(&amp;E)...</source>
        <translation>&amp;Edit in Maker...</translation>
    </message>
    <message>
        <source>导出图像(&amp;O)</source>
        <translation>E&amp;xport Images</translation>
    </message>
    <message>
        <source>删除图像(&amp;D)</source>
        <translation>&amp;Delete Images</translation>
    </message>
    <message>
        <source>交换到(&amp;C)...</source>
        <translation>S&amp;wap With...</translation>
    </message>
    <message>
        <source>修改姓名(&amp;N)...</source>
        <translation>&amp;Rename Owner...</translation>
    </message>
    <message>
        <source>开启(&amp;U)</source>
        <translation>Switch &amp;On</translation>
    </message>
    <message>
        <source>半身像（类型编号：3）  双击直接导入</source>
        <translation>Half-body (type 3)  Double-click to import a picture</translation>
    </message>
    <message>
        <source>中头像（类型编号：4）  双击直接导入</source>
        <translation>Medium head (type 4)  Double-click to import a picture</translation>
    </message>
    <message>
        <source>小头像（类型编号：1）  双击直接导入</source>
        <translation>Small head (type 1)  Double-click to import a picture</translation>
    </message>
    <message>
        <source>微头像（类型编号：2）  双击直接导入</source>
        <translation>Micro head (type 2)  Double-click to import a picture</translation>
    </message>
    <message>
        <source>更改姓名</source>
        <translation>Rename Owner</translation>
    </message>
    <message>
        <source>请输入图像所有者姓名（最多 %1 个字）：</source>
        <translation>Enter the owner&apos;s name (at most %1 characters):</translation>
    </message>
    <message>
        <source>所有者姓名最多 %1 个字，“%2”太长，姓名未更改。</source>
        <translation>An owner name has at most %1 characters; &quot;%2&quot; is too long. The name is unchanged.</translation>
    </message>
    <message>
        <source>请输入图像的编号或所有者姓名：</source>
        <translation>Enter the portrait&apos;s number or its owner&apos;s name:</translation>
    </message>
    <message>
        <source>未找到指定项目。</source>
        <translation>Nothing was found.</translation>
    </message>
    <message>
        <source>注意：图像删除后将不可恢复。你确定要执行此项操作吗？</source>
        <translation>Note: deleted images cannot be brought back. Are you sure?</translation>
    </message>
    <message>
        <source>提示</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>交换图像</source>
        <translation>Swap Images</translation>
    </message>
    <message>
        <source>请输入要交换到的图像编号：</source>
        <translation>Enter the number of the entry to swap with:</translation>
    </message>
    <message>
        <source>输入错误。</source>
        <translation>Invalid input.</translation>
    </message>
    <message>
        <source>您所输入的项目并不存在！</source>
        <translation>The entry you entered does not exist!</translation>
    </message>
    <message>
        <source>您所输入的项目并不在当前列表中！</source>
        <translation>The entry you entered is not in the current list!</translation>
    </message>
    <message>
        <source>不能交换到空白图像！</source>
        <translation>Cannot swap with a blank entry!</translation>
    </message>
    <message numerus="yes">
        <source>正在撤销 . . . %1 / %n 幅图像</source>
        <translation>
            <numerusform>Undoing . . . %1 / %n image</numerusform>
            <numerusform>Undoing . . . %1 / %n images</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>正在重做 . . . %1 / %n 幅图像</source>
        <translation>
            <numerusform>Redoing . . . %1 / %n image</numerusform>
            <numerusform>Redoing . . . %1 / %n images</numerusform>
        </translation>
    </message>
    <message>
        <source>上次中断的修改已撤销</source>
        <translation>The change interrupted last time was undone</translation>
    </message>
    <message>
        <source>撤销(&amp;U) %1</source>
        <translation>&amp;Undo %1</translation>
    </message>
    <message>
        <source>重做(&amp;Y) %1</source>
        <translation>Red&amp;o %1</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>原有图像</source>
        <translation>The game&apos;s own</translation>
    </message>
    <message>
        <source>扩展图像</source>
        <translation>Extended</translation>
    </message>
    <message>
        <source> (未知)</source>
        <translation> (unknown)</translation>
    </message>
    <message>
        <source> (已开启)</source>
        <translation> (on)</translation>
    </message>
    <message>
        <source> (未开启)</source>
        <translation> (off)</translation>
    </message>
    <message>
        <source>您有新生成的图像尚未使用，确定不再使用这个图像吗？</source>
        <translation>You have newly made images that are not used yet. Discard them?</translation>
    </message>
    <message>
        <source>询问</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>不开启(&amp;U)</source>
        <translation>Switch &amp;Off</translation>
    </message>
    <message>
        <source>正在处理资源文件 %1 [ %2 ] . . .</source>
        <translation>Rebuilding the container %1 [ %2 ] . . .</translation>
    </message>
    <message>
        <source>重建资源文件可重新整理资源中的数据，使之符合正常的读写顺序，并去除无效数据。但这可能需要花费几分钟的时间。

你确定要执行此项操作吗？</source>
        <translation>Rebuilding the container puts its data back in order and drops the data no longer used. This may take a few minutes.

Are you sure?</translation>
    </message>
    <message>
        <source>处理失败</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>处理完成。</source>
        <translation>Done.</translation>
    </message>
    <message>
        <source>文件：%1 ( %2 字节 )</source>
        <translation>File: %1 ( %2 bytes )</translation>
    </message>
    <message>
        <source>已重建资源文件。

原文件大小：%1 字节
新文件大小：%2 字节
共减少 %3 字节。</source>
        <translation>The container was rebuilt.

Old size: %1 bytes
New size: %2 bytes
Saved: %3 bytes.</translation>
    </message>
    <message>
        <source>小头像（类型编号：1）</source>
        <translation>Small head (type 1)</translation>
    </message>
    <message>
        <source>微头像（类型编号：2）</source>
        <translation>Micro head (type 2)</translation>
    </message>
    <message>
        <source>半身像（类型编号：3）</source>
        <translation>Half-body (type 3)</translation>
    </message>
    <message>
        <source>中头像（类型编号：4）</source>
        <translation>Medium head (type 4)</translation>
    </message>
    <message>
        <source>请选择游戏所在目录:</source>
        <translation>Choose the game folder:</translation>
    </message>
    <message numerus="yes">
        <source>……另有 %n 个问题</source>
        <translation>
            <numerusform>…and %n more problem</numerusform>
            <numerusform>…and %n more problems</numerusform>
        </translation>
    </message>
    <message>
        <source>资源文件 %1 检查发现以下问题：
%2</source>
        <translation>The check of the container %1 found these problems:
%2</translation>
    </message>
    <message numerus="yes">
        <source>资源文件检查发现 %n 个问题 &lt;a href=&quot;details&quot;&gt;详情&lt;/a&gt;</source>
        <translation>
            <numerusform>The container check found %n problem &lt;a href=&quot;details&quot;&gt;Details&lt;/a&gt;</numerusform>
            <numerusform>The container check found %n problems &lt;a href=&quot;details&quot;&gt;Details&lt;/a&gt;</numerusform>
        </translation>
    </message>
    <message>
        <source>%1；%2</source>
        <translation>%1; %2</translation>
    </message>
    <message>
        <source>还原程序初始数据将清除已保存的所有者名称和内置标记，恢复为程序自带的数据。

你确定要还原吗？</source>
        <translation>Resetting the program data clears the saved owner names and built-in flags and restores the data the program came with.

Are you sure?</translation>
    </message>
    <message>
        <source>你已经修改了图像所有者名称，是否需要保存？</source>
        <translation>You have changed owner names. Save them?</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>图像导入数目已达极限，新增加图像将可能不被游戏支持，你确定要继续添加吗？</source>
        <translation>The number of imported images has reached the limit; the game may not support new images. Add it anyway?</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>您确定要对此图像套用蒙板吗？</source>
        <translation>Apply the mask to this picture?</translation>
    </message>
    <message>
        <source>注意：请不要对游戏原有图像或已经应用过蒙板的图像使用此选项。</source>
        <translation>Note: do not use this option on the game&apos;s own images or on images that already had the mask applied.</translation>
    </message>
</context>
<context>
    <name>visagist::MakerWindow</name>
    <message>
        <source>文件(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>文件操作</source>
        <translation>File commands</translation>
    </message>
    <message>
        <source>打开图像(&amp;O)...</source>
        <translation>&amp;Open Picture...</translation>
    </message>
    <message>
        <source>打开一幅图像（BMP、JPG、PNG格式）</source>
        <translation>Opens a picture (BMP, JPG, PNG).</translation>
    </message>
    <message>
        <source>保存到文件(&amp;S)</source>
        <translation>&amp;Save to File</translation>
    </message>
    <message>
        <source>将选区内图像保存到文件。</source>
        <translation>Saves the framed images to files.</translation>
    </message>
    <message>
        <source>半身像(&amp;L)...</source>
        <translation>&amp;Half-Body...</translation>
    </message>
    <message>
        <source>只保存半身像。</source>
        <translation>Saves the half-body picture only.</translation>
    </message>
    <message>
        <source>所有类型(&amp;A)...</source>
        <translation>&amp;All Types...</translation>
    </message>
    <message>
        <source>保存四种类型的头像。</source>
        <translation>Saves all four portrait types.</translation>
    </message>
    <message>
        <source>还原图像(&amp;L)</source>
        <translation>Re&amp;store Picture</translation>
    </message>
    <message>
        <source>将图像还原为刚打开时状态。</source>
        <translation>Restores the picture as it was opened.</translation>
    </message>
    <message>
        <source>生成并返回(&amp;M)</source>
        <translation>&amp;Generate and Return</translation>
    </message>
    <message>
        <source>生成规格图像返回主界面。</source>
        <translation>Generates the portrait images and hands them to the main window.</translation>
    </message>
    <message>
        <source>编辑(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>图像编辑</source>
        <translation>Editing the picture</translation>
    </message>
    <message>
        <source>复制(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>将当前图像复制到剪贴板</source>
        <translation>Copies the current picture to the clipboard.</translation>
    </message>
    <message>
        <source>粘贴(&amp;V)</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>将剪贴板上的图像粘贴到当前图像。</source>
        <translation>Pastes the clipboard&apos;s picture into the current picture.</translation>
    </message>
    <message>
        <source>调整选区(&amp;M)</source>
        <translation>Frame &amp;Size</translation>
    </message>
    <message>
        <source>调整小选框大小。</source>
        <translation>Sets the size of the head frame.</translation>
    </message>
    <message>
        <source>缩放图像(&amp;Z)</source>
        <translation>&amp;Zoom Picture</translation>
    </message>
    <message>
        <source>缩小放大当前图像。</source>
        <translation>Makes the current picture smaller or larger.</translation>
    </message>
    <message>
        <source>裁切(&amp;T)</source>
        <translation>Cro&amp;p</translation>
    </message>
    <message>
        <source>裁切图像。</source>
        <translation>Crops the picture.</translation>
    </message>
    <message>
        <source>自动定位(&amp;F)</source>
        <translation>&amp;Find Face</translation>
    </message>
    <message>
        <source>把选框放到图中最大的脸上；再按一次换到下一张脸。</source>
        <translation>Places the frames on the largest face; again for the next face.</translation>
    </message>
    <message>
        <source>打开时自动定位(&amp;U)</source>
        <translation>Find Face on &amp;Opening</translation>
    </message>
    <message>
        <source>打开或粘贴图像时把选框放到最大的脸上。</source>
        <translation>Places the frames on the largest face when a picture is opened or pasted.</translation>
    </message>
    <message>
        <source>替换当前图像(&amp;R)...</source>
        <translation>&amp;Replace Current Layer...</translation>
    </message>
    <message>
        <source>导入到当前图像。</source>
        <translation>Imports a picture into the current layer.</translation>
    </message>
    <message>
        <source>查看(&amp;V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>查看方式</source>
        <translation>How the picture is shown</translation>
    </message>
    <message>
        <source>正常(&amp;H)</source>
        <translation>&amp;Normal</translation>
    </message>
    <message>
        <source>合成显示。</source>
        <translation>Shows the layers composed.</translation>
    </message>
    <message>
        <source>前景(&amp;F)</source>
        <translation>&amp;Foreground</translation>
    </message>
    <message>
        <source>显示图像前景。</source>
        <translation>Shows the foreground layer.</translation>
    </message>
    <message>
        <source>背景(&amp;B)</source>
        <translation>&amp;Background</translation>
    </message>
    <message>
        <source>显示图像背景。</source>
        <translation>Shows the background layer.</translation>
    </message>
    <message>
        <source>Alpha通道(&amp;A)</source>
        <translation>&amp;Alpha Channel</translation>
    </message>
    <message>
        <source>显示图像的 Alpha 通道。</source>
        <translation>Shows the alpha channel of the picture.</translation>
    </message>
    <message>
        <source>图像编辑器</source>
        <translation>Portrait Maker</translation>
    </message>
    <message>
        <source>用“文件”菜单的“打开图像”打开一幅图像，或在主界面选中一个头像后用“修改图像”。</source>
        <translation>Open a picture with &quot;Open Picture&quot; in the File menu, or choose a portrait in the main window and use &quot;Edit in Maker&quot;.</translation>
    </message>
    <message>
        <source>宽度</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>保持纵横比</source>
        <translation>Keep the aspect ratio</translation>
    </message>
    <message>
        <source>高度</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>打开图像</source>
        <translation>Open Picture</translation>
    </message>
    <message>
        <source>导入图像(&amp;R)</source>
        <translation>&amp;Import Picture...</translation>
    </message>
    <message>
        <source>导入前景(&amp;R)</source>
        <translation>&amp;Import Foreground...</translation>
    </message>
    <message>
        <source>导入背景(&amp;R)</source>
        <translation>&amp;Import Background...</translation>
    </message>
    <message>
        <source>导入Alpha通道(&amp;R)</source>
        <translation>&amp;Import Alpha Channel...</translation>
    </message>
    <message>
        <source>修改 Alpha 通道将可能导致图像显示异常，您确定要粘贴吗？</source>
        <translation>Changing the alpha channel may make the picture look wrong. Paste anyway?</translation>
    </message>
    <message>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>没有找到脸，选框没有移动</source>
        <translation>No face found; the frames did not move</translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 张脸，已定位到最大的一张</source>
        <translation>
            <numerusform>Found %n face; the frames are on it</numerusform>
            <numerusform>Found %n faces; the frames are on the largest</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>找到 %n 张脸，已定位到第 %1 大的一张</source>
        <translation>
            <numerusform>Found %n face; the frames are on face %1 by size</numerusform>
            <numerusform>Found %n faces; the frames are on face %1 by size</numerusform>
        </translation>
    </message>
    <message>
        <source>导入图像</source>
        <translation>Import Picture</translation>
    </message>
    <message>
        <source>是否同时替换 Alpha 通道？</source>
        <translation>Replace the alpha channel as well?</translation>
    </message>
    <message>
        <source>保存所有类型</source>
        <translation>Save All Types</translation>
    </message>
    <message>
        <source>保存半身像</source>
        <translation>Save Half-Body</translation>
    </message>
    <message>
        <source>该文件已经存在，是否替换？</source>
        <translation>The file already exists. Replace it?</translation>
    </message>
</context>
<context>
    <name>visagist::MaskPreview</name>
    <message>
        <source>程序默认蒙板</source>
        <translation>The program&apos;s default mask</translation>
    </message>
</context>
<context>
    <name>visagist::PortraitListModel</name>
    <message>
        <source>编号</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>所有者</source>
        <translation>Owner</translation>
    </message>
</context>
<context>
    <name>visagist::QtDialogService</name>
    <message>
        <source>字体</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>字体(&amp;F):</source>
        <translation>&amp;Font:</translation>
    </message>
    <message>
        <source>大小(&amp;S):</source>
        <translation>&amp;Size:</translation>
    </message>
    <message>
        <source>颜色(&amp;C):</source>
        <translation>&amp;Colour:</translation>
    </message>
    <message>
        <source>微软中文软件 AaBbYyZz</source>
        <translation>Owner Name AaBbYyZz</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>visagist::QueryTextDialog</name>
    <message>
        <source>确定(&amp;O)</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>取消(&amp;C)</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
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
</context>
</TS>
